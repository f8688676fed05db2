/* Procedures of the reference books: upkeep of the bed-day costs and of
   the monthly plan rows. */

SET TERM ^ ;

/* KOIKI_IU: one row of a bed-day cost file. The files come one per patient
   kind (city G, rural without letter, hospital H) and each carries the
   three care levels; the loader passes the kind of its file and leaves the
   other kinds null. A row of the same profile, type of care, age group and
   period takes the given columns and keeps the others, so that the three
   files of one period make one row per profile; otherwise a row is added. */
CREATE PROCEDURE KOIKI_IU (
  P_TIP_KOIKI SMALLINT, P_TIP_STAC SMALLINT, P_VOZR CHAR(1),
  P_DATEFROM DATE, P_DATETO DATE,
  P_KL_YRG NUMERIC(15,2), P_KL_YRG_B NUMERIC(15,2),
  P_GOR_YRG NUMERIC(15,2), P_GOR_YRG_B NUMERIC(15,2),
  P_RA_YRG NUMERIC(15,2), P_RA_YRG_B NUMERIC(15,2),
  P_KL_YR NUMERIC(15,2), P_KL_YR_B NUMERIC(15,2),
  P_GOR_YR NUMERIC(15,2), P_GOR_YR_B NUMERIC(15,2),
  P_RA_YR NUMERIC(15,2), P_RA_YR_B NUMERIC(15,2),
  P_KL_YRH NUMERIC(15,2), P_KL_YRH_B NUMERIC(15,2),
  P_GOR_YRH NUMERIC(15,2), P_GOR_YRH_B NUMERIC(15,2),
  P_RA_YRH NUMERIC(15,2), P_RA_YRH_B NUMERIC(15,2))
AS
  DECLARE VARIABLE ROW_ID INTEGER;
BEGIN
  IF (P_TIP_KOIKI IS NULL OR P_TIP_STAC IS NULL OR P_DATEFROM IS NULL) THEN
    EXCEPTION E_BAD_ARGUMENT 'KOIKI_IU: не заданы профиль, тип стационара или дата начала';
  ROW_ID = NULL;
  SELECT FIRST 1 ID FROM KOIKI
   WHERE TIP_KOIKI = :P_TIP_KOIKI AND TIP_STAC = :P_TIP_STAC
     AND COALESCE(VOZR, '') = COALESCE(:P_VOZR, '')
     AND DATEFROM = :P_DATEFROM
     AND (DATETO = :P_DATETO OR (DATETO IS NULL AND :P_DATETO IS NULL))
    INTO :ROW_ID;
  IF (ROW_ID IS NULL) THEN
    INSERT INTO KOIKI (TIP_KOIKI, TIP_STAC, VOZR, DATEFROM, DATETO,
                       KL_YRG, KL_YRG_B, GOR_YRG, GOR_YRG_B, RA_YRG, RA_YRG_B,
                       KL_YR, KL_YR_B, GOR_YR, GOR_YR_B, RA_YR, RA_YR_B,
                       KL_YRH, KL_YRH_B, GOR_YRH, GOR_YRH_B, RA_YRH, RA_YRH_B)
    VALUES (:P_TIP_KOIKI, :P_TIP_STAC, :P_VOZR, :P_DATEFROM, :P_DATETO,
            :P_KL_YRG, :P_KL_YRG_B, :P_GOR_YRG, :P_GOR_YRG_B, :P_RA_YRG, :P_RA_YRG_B,
            :P_KL_YR, :P_KL_YR_B, :P_GOR_YR, :P_GOR_YR_B, :P_RA_YR, :P_RA_YR_B,
            :P_KL_YRH, :P_KL_YRH_B, :P_GOR_YRH, :P_GOR_YRH_B, :P_RA_YRH, :P_RA_YRH_B);
  ELSE
    UPDATE KOIKI SET
      KL_YRG = COALESCE(:P_KL_YRG, KL_YRG), KL_YRG_B = COALESCE(:P_KL_YRG_B, KL_YRG_B),
      GOR_YRG = COALESCE(:P_GOR_YRG, GOR_YRG), GOR_YRG_B = COALESCE(:P_GOR_YRG_B, GOR_YRG_B),
      RA_YRG = COALESCE(:P_RA_YRG, RA_YRG), RA_YRG_B = COALESCE(:P_RA_YRG_B, RA_YRG_B),
      KL_YR = COALESCE(:P_KL_YR, KL_YR), KL_YR_B = COALESCE(:P_KL_YR_B, KL_YR_B),
      GOR_YR = COALESCE(:P_GOR_YR, GOR_YR), GOR_YR_B = COALESCE(:P_GOR_YR_B, GOR_YR_B),
      RA_YR = COALESCE(:P_RA_YR, RA_YR), RA_YR_B = COALESCE(:P_RA_YR_B, RA_YR_B),
      KL_YRH = COALESCE(:P_KL_YRH, KL_YRH), KL_YRH_B = COALESCE(:P_KL_YRH_B, KL_YRH_B),
      GOR_YRH = COALESCE(:P_GOR_YRH, GOR_YRH), GOR_YRH_B = COALESCE(:P_GOR_YRH_B, GOR_YRH_B),
      RA_YRH = COALESCE(:P_RA_YRH, RA_YRH), RA_YRH_B = COALESCE(:P_RA_YRH_B, RA_YRH_B)
    WHERE ID = :ROW_ID;
END^

/* FILL_KOIKI: completes the rows of a period just loaded (start PDB, end
   PDE or open). The files carry no intensive-care variant and no patient
   origin: intensive care is paid at the plain cost unless a cost of its
   own is entered, and the rows hold for local patients ('0'). A kind whose
   file was not loaded stays empty, so that it reads as "no cost" rather
   than a price of nought. */
CREATE PROCEDURE FILL_KOIKI (PDB DATE, PDE DATE)
AS
BEGIN
  UPDATE KOIKI SET
    KL_YRI = COALESCE(KL_YRI, KL_YR), GOR_YRI = COALESCE(GOR_YRI, GOR_YR),
    RA_YRI = COALESCE(RA_YRI, RA_YR),
    KL_YRGI = COALESCE(KL_YRGI, KL_YRG), GOR_YRGI = COALESCE(GOR_YRGI, GOR_YRG),
    RA_YRGI = COALESCE(RA_YRGI, RA_YRG),
    KL_YRHI = COALESCE(KL_YRHI, KL_YRH), GOR_YRHI = COALESCE(GOR_YRHI, GOR_YRH),
    RA_YRHI = COALESCE(RA_YRHI, RA_YRH),
    KL_YRI_B = COALESCE(KL_YRI_B, KL_YR_B), GOR_YRI_B = COALESCE(GOR_YRI_B, GOR_YR_B),
    RA_YRI_B = COALESCE(RA_YRI_B, RA_YR_B),
    KL_YRGI_B = COALESCE(KL_YRGI_B, KL_YRG_B), GOR_YRGI_B = COALESCE(GOR_YRGI_B, GOR_YRG_B),
    RA_YRGI_B = COALESCE(RA_YRGI_B, RA_YRG_B),
    KL_YRHI_B = COALESCE(KL_YRHI_B, KL_YRH_B), GOR_YRHI_B = COALESCE(GOR_YRHI_B, GOR_YRH_B),
    RA_YRHI_B = COALESCE(RA_YRHI_B, RA_YRH_B),
    INOGOR = COALESCE(INOGOR, '0')
  WHERE DATEFROM = :PDB
    AND (DATETO = :PDE OR (DATETO IS NULL AND :PDE IS NULL));
END^

/* SET_PLAN2MONTH: gives every plan row by profile that has no monthly rows
   its twelve months. Bed-days and money of each level are spread evenly;
   what does not divide (whole bed-days, cents) goes to December, so that
   the months add up to the year exactly. Rows already split are left to
   the economists who edit them. */
CREATE PROCEDURE SET_PLAN2MONTH
AS
  DECLARE VARIABLE PLAN_ID INTEGER;
  DECLARE VARIABLE RY INTEGER; DECLARE VARIABLE SY INTEGER;
  DECLARE VARIABLE GY INTEGER; DECLARE VARIABLE KY INTEGER;
  DECLARE VARIABLE PR INTEGER; DECLARE VARIABLE PS INTEGER;
  DECLARE VARIABLE PG INTEGER; DECLARE VARIABLE PK INTEGER;
  DECLARE VARIABLE SR NUMERIC(15,2); DECLARE VARIABLE SS NUMERIC(15,2);
  DECLARE VARIABLE SG NUMERIC(15,2); DECLARE VARIABLE SK NUMERIC(15,2);
  DECLARE VARIABLE M SMALLINT;
  DECLARE VARIABLE RY_M INTEGER; DECLARE VARIABLE SY_M INTEGER;
  DECLARE VARIABLE GY_M INTEGER; DECLARE VARIABLE KY_M INTEGER;
  DECLARE VARIABLE PR_M INTEGER; DECLARE VARIABLE PS_M INTEGER;
  DECLARE VARIABLE PG_M INTEGER; DECLARE VARIABLE PK_M INTEGER;
  DECLARE VARIABLE SR_M NUMERIC(15,2); DECLARE VARIABLE SS_M NUMERIC(15,2);
  DECLARE VARIABLE SG_M NUMERIC(15,2); DECLARE VARIABLE SK_M NUMERIC(15,2);
BEGIN
  FOR SELECT P.ID, COALESCE(P.RY, 0), COALESCE(P.SY, 0), COALESCE(P.GY, 0), COALESCE(P.KY, 0),
             COALESCE(P.PG_RY, 0), COALESCE(P.PG_SY, 0), COALESCE(P.PG_GY, 0),
             COALESCE(P.PG_KY, 0),
             COALESCE(P.SUM_RY, 0), COALESCE(P.SUM_SY, 0), COALESCE(P.SUM_GY, 0),
             COALESCE(P.SUM_KY, 0)
        FROM PLANINDEX P
       WHERE NOT EXISTS (SELECT 1 FROM PLAN2MONTH M WHERE M.PLAN_IDX = P.ID)
        INTO :PLAN_ID, :RY, :SY, :GY, :KY, :PR, :PS, :PG, :PK, :SR, :SS, :SG, :SK
  DO
  BEGIN
    /* Dialect 1 divides integers into fractions and keeps money as floating
       point: the share is floored and the remainder rounded to cents. */
    RY_M = FLOOR(RY / 12); SY_M = FLOOR(SY / 12); GY_M = FLOOR(GY / 12); KY_M = FLOOR(KY / 12);
    PR_M = FLOOR(PR / 12); PS_M = FLOOR(PS / 12); PG_M = FLOOR(PG / 12); PK_M = FLOOR(PK / 12);
    SR_M = FLOOR(SR * 100 / 12) / 100; SS_M = FLOOR(SS * 100 / 12) / 100;
    SG_M = FLOOR(SG * 100 / 12) / 100; SK_M = FLOOR(SK * 100 / 12) / 100;
    M = 1;
    WHILE (M <= 11) DO
    BEGIN
      INSERT INTO PLAN2MONTH (PLAN_IDX, N_MONTH, RY_M, SY_M, GY_M, KY_M,
                              PGR_M, PGS_M, PGG_M, PGK_M, SUM_R, SUM_S, SUM_G, SUM_K)
      VALUES (:PLAN_ID, :M, :RY_M, :SY_M, :GY_M, :KY_M, :PR_M, :PS_M, :PG_M, :PK_M,
              :SR_M, :SS_M, :SG_M, :SK_M);
      M = M + 1;
    END
    INSERT INTO PLAN2MONTH (PLAN_IDX, N_MONTH, RY_M, SY_M, GY_M, KY_M,
                            PGR_M, PGS_M, PGG_M, PGK_M, SUM_R, SUM_S, SUM_G, SUM_K)
    VALUES (:PLAN_ID, 12, :RY - 11 * :RY_M, :SY - 11 * :SY_M, :GY - 11 * :GY_M,
            :KY - 11 * :KY_M, :PR - 11 * :PR_M, :PS - 11 * :PS_M, :PG - 11 * :PG_M,
            :PK - 11 * :PK_M, ROUND(:SR - 11 * :SR_M, 2), ROUND(:SS - 11 * :SS_M, 2),
            ROUND(:SG - 11 * :SG_M, 2), ROUND(:SK - 11 * :SK_M, 2));
  END
END^

SET TERM ; ^

COMMIT;
