/* Procedures of the form 14-МЕД and the municipal-orders workbook. Both
   read the accepted registers (SEE1 = 1 and SEE2 = 1) whose first day lies
   in the period. */

SET TERM ^ ;

/* BUILD_F14: per institution and part of the form the treated patients
   (distinct cases), bed-days and costs of the compulsory-insurance sheets
   (payment sources 1, 6 high-tech and 7 rehabilitation), with the children
   (under 18 on admission: by VOZRAST, else by the birth date DR; a patient
   of unknown age is no child, as in every book), the patients of working
   age (men 18 to 59, women 18 to 54, by VOZRAST),
   rehabilitation (source 7), out-of-region patients (any register origin
   but '0'), high-tech care (source 6) and the ECO cases of day care at the
   hospital (service A1120018, local and out-of-region apart). Each "of
   which" figure is part of its total. Parts: 1 round-the-clock care, 2 day
   care at the polyclinic, 3 day care at the hospital, 4 day care at home.
   LPU_LIST limits the institutions (",25,27,"); empty takes all. Rows come
   by institution group, institution and part. */
CREATE PROCEDURE BUILD_F14 (
  P_DB DATE,
  P_DE DATE,
  LPU_LIST VARCHAR(4000))
RETURNS (
  LPU VARCHAR(80),
  LPU_ID INTEGER,
  GP_LPU INTEGER,
  P_TP SMALLINT,
  KOL INTEGER,
  KOL_CHILD INTEGER,
  KOL_TRUD INTEGER,
  KOL_REABIL INTEGER,
  KOL_INOGR INTEGER,
  KD INTEGER,
  KD_CHILD INTEGER,
  KD_TRUD INTEGER,
  KD_REABIL INTEGER,
  KD_INOGR INTEGER,
  ECO_KOLM INTEGER,
  ECO_KOLI INTEGER,
  KOL_VMP INTEGER,
  KOL_VMP_TRUD INTEGER,
  KOL_VMP_CHILD INTEGER,
  KOL_VMP_I INTEGER,
  KD_VMP INTEGER,
  KD_VMP_TRUD INTEGER,
  KD_VMP_CHILD INTEGER,
  KD_VMP_I INTEGER,
  SUM_LECH NUMERIC(15,2),
  SUM_LECH_CHILD NUMERIC(15,2),
  SUM_LECH_TRUD NUMERIC(15,2),
  SUM_REABIL NUMERIC(15,2),
  SUM_LECH_INOGR NUMERIC(15,2),
  ECO_SUMM NUMERIC(15,2),
  ECO_SUMI NUMERIC(15,2),
  SUM_VMP NUMERIC(15,2),
  SUM_VMP_TRUD NUMERIC(15,2),
  SUM_VMP_CHILD NUMERIC(15,2),
  SUM_VMP_I NUMERIC(15,2))
AS
BEGIN
  FOR SELECT MAX(X.LPU_NAME), X.LPU_ID, X.GP, X.PT,
             COUNT(DISTINCT X.ID_ILL),
             COUNT(DISTINCT IIF(X.CHILD = 1, X.ID_ILL, NULL)),
             COUNT(DISTINCT IIF(X.TRUD = 1, X.ID_ILL, NULL)),
             COUNT(DISTINCT IIF(X.REAB = 1, X.ID_ILL, NULL)),
             COUNT(DISTINCT IIF(X.INOG = 1, X.ID_ILL, NULL)),
             SUM(X.KD), SUM(X.KD * X.CHILD), SUM(X.KD * X.TRUD), SUM(X.KD * X.REAB),
             SUM(X.KD * X.INOG),
             COUNT(DISTINCT IIF(X.ECO = 1 AND X.INOG = 0, X.ID_ILL, NULL)),
             COUNT(DISTINCT IIF(X.ECO = 1 AND X.INOG = 1, X.ID_ILL, NULL)),
             COUNT(DISTINCT IIF(X.VMP = 1, X.ID_ILL, NULL)),
             COUNT(DISTINCT IIF(X.VMP = 1 AND X.TRUD = 1, X.ID_ILL, NULL)),
             COUNT(DISTINCT IIF(X.VMP = 1 AND X.CHILD = 1, X.ID_ILL, NULL)),
             COUNT(DISTINCT IIF(X.VMP = 1 AND X.INOG = 1, X.ID_ILL, NULL)),
             SUM(X.KD * X.VMP), SUM(X.KD * X.VMP * X.TRUD), SUM(X.KD * X.VMP * X.CHILD),
             SUM(X.KD * X.VMP * X.INOG),
             SUM(X.COST), SUM(X.COST * X.CHILD), SUM(X.COST * X.TRUD), SUM(X.COST * X.REAB),
             SUM(X.COST * X.INOG),
             SUM(X.COST * X.ECO * (1 - X.INOG)), SUM(X.COST * X.ECO * X.INOG),
             SUM(X.COST * X.VMP), SUM(X.COST * X.VMP * X.TRUD), SUM(X.COST * X.VMP * X.CHILD),
             SUM(X.COST * X.VMP * X.INOG)
        FROM (SELECT L.NAME LPU_NAME, R.LPU LPU_ID, COALESCE(L.LPU_GRPS, 0) GP,
                     DECODE(R.TIP_STAC, 1, 1, 2, 2, 4, 3, 3, 4, 0) PT, S.ID_ILL,
                     IIF(S.VOZRAST < 18 OR (S.VOZRAST IS NULL
                         AND DATEADD(18 YEAR TO S.DR) > COALESCE(S.IN_STAC, S.OUT_STAC)), 1, 0) CHILD,
                     IIF((S.POL = 1 AND S.VOZRAST BETWEEN 18 AND 59)
                         OR (S.POL = 2 AND S.VOZRAST BETWEEN 18 AND 54), 1, 0) TRUD,
                     IIF(R.OPLAT = 7, 1, 0) REAB,
                     IIF(R.INOGOR = '0', 0, 1) INOG,
                     IIF(R.OPLAT = 6, 1, 0) VMP,
                     IIF(R.TIP_STAC = 4 AND EXISTS (SELECT 1 FROM MTLUSL U
                                  WHERE U.ID_ILL = M.ID_ILL AND U.NOM_MTL = M.NOM_MTL
                                    AND U.USLUG = 'A1120018'), 1, 0) ECO,
                     COALESCE(M.KD, 0) KD, COALESCE(M.OCNCOST, 0) COST
                FROM REPORTS R
                /* an institution the book lacks: no name, no group */
                LEFT JOIN LPU L ON L.ID = R.LPU
                JOIN MTL M ON M.REPN = R.REPN AND M.OPLAT = R.OPLAT
                JOIN STACION S ON S.ID_ILL = M.ID_ILL
               WHERE R.DATE_BEG BETWEEN :P_DB AND :P_DE
                 AND R.SEE1 = 1 AND R.SEE2 = 1 AND R.OPLAT IN (1, 6, 7)
                 AND (COALESCE(:LPU_LIST, '') = ''
                      OR POSITION(',' || CAST(R.LPU AS VARCHAR(12)) || ',' IN :LPU_LIST) > 0)) X
       WHERE X.PT > 0
       GROUP BY X.GP, X.LPU_ID, X.PT
       ORDER BY X.GP, X.LPU_ID, X.PT
        INTO :LPU, :LPU_ID, :GP_LPU, :P_TP,
             :KOL, :KOL_CHILD, :KOL_TRUD, :KOL_REABIL, :KOL_INOGR,
             :KD, :KD_CHILD, :KD_TRUD, :KD_REABIL, :KD_INOGR,
             :ECO_KOLM, :ECO_KOLI,
             :KOL_VMP, :KOL_VMP_TRUD, :KOL_VMP_CHILD, :KOL_VMP_I,
             :KD_VMP, :KD_VMP_TRUD, :KD_VMP_CHILD, :KD_VMP_I,
             :SUM_LECH, :SUM_LECH_CHILD, :SUM_LECH_TRUD, :SUM_REABIL, :SUM_LECH_INOGR,
             :ECO_SUMM, :ECO_SUMI,
             :SUM_VMP, :SUM_VMP_TRUD, :SUM_VMP_CHILD, :SUM_VMP_I
  DO
    SUSPEND;
END^

/* MUN_ORDER: per institution and month MON1..MON2 of the compulsory-
   insurance plan of care type TS (PLAN2MONTH of PLANINDEX with OPLAT 1) the
   planned bed-days of the three levels and money in thousands, against the
   paid bed-days and the cost in thousands of the accepted compulsory-
   insurance registers of that month; with the institution's general plan
   (PISTAC) for the care type. A month without plan and without billing
   gives no row. Rows by institution and month; an institution the book
   lacks has its rows, with no name. */
CREATE PROCEDURE MUN_ORDER (
  TS INTEGER,
  MON1 INTEGER,
  MON2 INTEGER)
RETURNS (
  LPU INTEGER,
  LPU_NAME VARCHAR(80),
  PIMEDHELP INTEGER,
  PIMONEYOUT DOUBLE PRECISION,
  MON INTEGER,
  PLANKD INTEGER,
  PLANFIN DOUBLE PRECISION,
  KD INTEGER,
  FIN DOUBLE PRECISION)
AS
BEGIN
  /* The institutions with a plan, and the codes of the registers: a code
     the book lacks has a row too, its name null (a name of the book is
     never null here). */
  FOR SELECT X.ID, IIF(L.ID IS NULL, NULL, COALESCE(L.NAME, ''))
        FROM (SELECT L.ID FROM LPU L
               WHERE EXISTS (SELECT 1 FROM PLANINDEX PL
                              WHERE PL.LPU = L.ID AND PL.TS = :TS AND PL.OPLAT = 1)
              UNION
              SELECT R.LPU FROM REPORTS R
               WHERE R.LPU IS NOT NULL AND R.TIP_STAC = :TS AND R.OPLAT = 1
                 AND R.SEE1 = 1 AND R.SEE2 = 1
                 AND EXTRACT(MONTH FROM R.DATE_BEG) BETWEEN :MON1 AND :MON2) X
        LEFT JOIN LPU L ON L.ID = X.ID
       ORDER BY X.ID
        INTO :LPU, :LPU_NAME
  DO
  BEGIN
    PIMEDHELP = NULL;
    PIMONEYOUT = NULL;
    SELECT FIRST 1 P.PIMEDHELP, P.PIMONEYOUT FROM PISTAC P
     WHERE P.LPU = :LPU AND P.TS = :TS ORDER BY P.ID
      INTO :PIMEDHELP, :PIMONEYOUT;
    MON = MON1;
    WHILE (MON <= MON2) DO
    BEGIN
      SELECT COALESCE(SUM(COALESCE(P.RY_M, 0) + COALESCE(P.GY_M, 0) + COALESCE(P.KY_M, 0)), 0),
             COALESCE(SUM(COALESCE(P.SUM_R, 0) + COALESCE(P.SUM_G, 0) + COALESCE(P.SUM_K, 0)), 0)
             / 1000
        FROM PLAN2MONTH P JOIN PLANINDEX PL ON PL.ID = P.PLAN_IDX
       WHERE PL.LPU = :LPU AND PL.TS = :TS AND PL.OPLAT = 1 AND P.N_MONTH = :MON
        INTO :PLANKD, :PLANFIN;
      SELECT COALESCE(SUM(COALESCE(M.KDOMS, 0)), 0), COALESCE(SUM(M.OCNCOST), 0) / 1000
        FROM REPORTS R JOIN MTL M ON M.REPN = R.REPN
       WHERE R.LPU = :LPU AND R.TIP_STAC = :TS AND R.OPLAT = 1 AND M.OPLAT = 1
         AND R.SEE1 = 1 AND R.SEE2 = 1 AND EXTRACT(MONTH FROM R.DATE_BEG) = :MON
        INTO :KD, :FIN;
      IF (PLANKD <> 0 OR PLANFIN <> 0 OR KD <> 0 OR FIN <> 0) THEN
        SUSPEND;
      MON = MON + 1;
    END
  END
END^

SET TERM ; ^

GRANT SELECT ON REPORTS TO PROCEDURE BUILD_F14;
GRANT SELECT ON LPU TO PROCEDURE BUILD_F14;
GRANT SELECT ON MTL TO PROCEDURE BUILD_F14;
GRANT SELECT ON MTLUSL TO PROCEDURE BUILD_F14;
GRANT SELECT ON STACION TO PROCEDURE BUILD_F14;
GRANT EXECUTE ON PROCEDURE BUILD_F14 TO PUBLIC;
GRANT SELECT ON LPU TO PROCEDURE MUN_ORDER;
GRANT SELECT ON PLANINDEX TO PROCEDURE MUN_ORDER;
GRANT SELECT ON PLAN2MONTH TO PROCEDURE MUN_ORDER;
GRANT SELECT ON PISTAC TO PROCEDURE MUN_ORDER;
GRANT SELECT ON REPORTS TO PROCEDURE MUN_ORDER;
GRANT SELECT ON MTL TO PROCEDURE MUN_ORDER;
GRANT EXECUTE ON PROCEDURE MUN_ORDER TO PUBLIC;
