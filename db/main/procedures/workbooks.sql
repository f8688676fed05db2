/* Procedures of the analytical workbooks. Every one of them reads the
   accepted registers (SEE1 = 1 and SEE2 = 1) whose first day lies in the
   period. */

SET TERM ^ ;

/* SP_OMS10: per institution with sheets of compulsory insurance in the
   period, the number of such sheets and the percentages of them whose
   patients are insured by the first (2778) and by the second (2779)
   regional insurer; ordered by institution. */
CREATE PROCEDURE SP_OMS10 (
  P_DB DATE,
  P_DE DATE)
RETURNS (
  LPU INTEGER,
  LPU_NAME VARCHAR(80),
  ALL_MTL INTEGER,
  PRC_ZP NUMERIC(15,2),
  PRC_TRQ NUMERIC(15,2))
AS
  DECLARE VARIABLE ZP INTEGER;
  DECLARE VARIABLE TRQ INTEGER;
BEGIN
  /* The name once an institution, after grouping (NULL for one the book
     lacks): a join to LPU would look it up for every sheet. */
  FOR SELECT R.LPU, (SELECT L.NAME FROM LPU L WHERE L.ID = R.LPU), COUNT(*),
             SUM(IIF(TRIM(S.POLIS) = '2778', 1, 0)),
             SUM(IIF(TRIM(S.POLIS) = '2779', 1, 0))
        FROM REPORTS R
        JOIN MTL M ON M.REPN = R.REPN
        JOIN STACION S ON S.ID_ILL = M.ID_ILL
       WHERE R.DATE_BEG BETWEEN :P_DB AND :P_DE
         AND R.SEE1 = 1 AND R.SEE2 = 1 AND R.OPLAT = 1 AND M.OPLAT = 1
       GROUP BY R.LPU
       ORDER BY R.LPU
        INTO :LPU, :LPU_NAME, :ALL_MTL, :ZP, :TRQ
  DO
  BEGIN
    PRC_ZP = ZP * 100.0 / ALL_MTL;
    PRC_TRQ = TRQ * 100.0 / ALL_MTL;
    SUSPEND;
  END
END^

/* GET_KOL_BOL: per institution the patients treated (cases of accepted
   compulsory-insurance registers of care type TS), and of them those of
   local (INOGOR '0') and of out-of-region registers (any other origin code,
   '1' and '2' alike), so that the two make every patient; ordered by
   institution. */
CREATE PROCEDURE GET_KOL_BOL (
  TS INTEGER,
  PDB DATE,
  PDE DATE)
RETURNS (
  LPU INTEGER,
  LPU_NAME VARCHAR(80),
  SUMM INTEGER,
  MEST INTEGER,
  INGOR INTEGER)
AS
BEGIN
  /* The name once an institution, after grouping (NULL for one the book
     lacks): a join to LPU would look it up for every sheet. */
  FOR SELECT R.LPU, (SELECT L.NAME FROM LPU L WHERE L.ID = R.LPU), COUNT(DISTINCT S.ID_ILL),
             COUNT(DISTINCT IIF(R.INOGOR = '0', S.ID_ILL, NULL)),
             COUNT(DISTINCT IIF(R.INOGOR = '0', NULL, S.ID_ILL))
        FROM REPORTS R
        JOIN STACION S ON S.REPN = R.REPN
       WHERE R.DATE_BEG BETWEEN :PDB AND :PDE
         AND R.SEE1 = 1 AND R.SEE2 = 1 AND R.OPLAT = 1 AND R.TIP_STAC = :TS
       GROUP BY R.LPU
       ORDER BY R.LPU
        INTO :LPU, :LPU_NAME, :SUMM, :MEST, :INGOR
  DO
    SUSPEND;
END^

/* SP_ECON12: the volumes of one institution (P_LPU; 0 for all) by kind of
   care, one row: paid bed-days (_KD) of the sheets paid like their
   register, finished cases (_ZK) and patients (_BOL, one person counted once
   by name and date of birth). STAC1: round-the-clock care of compulsory
   insurance; SPEC: round-the-clock high-tech care (source 6); STACDN: the
   day-care kinds 2 to 4 together; STAC2, STAC3, STAC4: each day-care kind. */
CREATE PROCEDURE SP_ECON12 (
  P_DB DATE,
  P_DE DATE,
  P_LPU INTEGER)
RETURNS (
  STAC1_KD INTEGER, STAC1_ZK INTEGER, STAC1_BOL INTEGER,
  SPEC_KD INTEGER, SPEC_ZK INTEGER, SPEC_BOL INTEGER,
  STACDN_KD INTEGER, STACDN_ZK INTEGER, STACDN_BOL INTEGER,
  STAC2_KD INTEGER, STAC2_ZK INTEGER, STAC2_BOL INTEGER,
  STAC3_KD INTEGER, STAC3_ZK INTEGER, STAC3_BOL INTEGER,
  STAC4_KD INTEGER, STAC4_ZK INTEGER, STAC4_BOL INTEGER)
AS
  DECLARE VARIABLE KIND INTEGER;
  DECLARE VARIABLE KD INTEGER;
  DECLARE VARIABLE ZK INTEGER;
  DECLARE VARIABLE BOL INTEGER;
BEGIN
  STAC1_KD = 0; STAC1_ZK = 0; STAC1_BOL = 0;
  SPEC_KD = 0; SPEC_ZK = 0; SPEC_BOL = 0;
  STACDN_KD = 0; STACDN_ZK = 0; STACDN_BOL = 0;
  STAC2_KD = 0; STAC2_ZK = 0; STAC2_BOL = 0;
  STAC3_KD = 0; STAC3_ZK = 0; STAC3_BOL = 0;
  STAC4_KD = 0; STAC4_ZK = 0; STAC4_BOL = 0;
  /* KIND: 1 round-the-clock, 6 high-tech, 2..4 the day-care kinds */
  FOR SELECT IIF(R.TIP_STAC = 1, R.OPLAT, R.TIP_STAC),
             COALESCE(SUM(M.KDOMS), 0),
             COUNT(DISTINCT S.ID_ILL),
             COUNT(DISTINCT COALESCE(S.FAMILY, '') || '|' || COALESCE(S.NAME, '') || '|' ||
                            COALESCE(S.FATHER, '') || '|' ||
                            COALESCE(CAST(S.DR AS VARCHAR(30)), ''))
        FROM REPORTS R
        JOIN STACION S ON S.REPN = R.REPN
        JOIN MTL M ON M.ID_ILL = S.ID_ILL AND M.OPLAT = R.OPLAT
       WHERE R.DATE_BEG BETWEEN :P_DB AND :P_DE
         AND R.SEE1 = 1 AND R.SEE2 = 1
         AND (:P_LPU = 0 OR R.LPU = :P_LPU)
         AND ((R.TIP_STAC = 1 AND R.OPLAT IN (1, 6)) OR (R.TIP_STAC IN (2, 3, 4) AND R.OPLAT = 1))
       GROUP BY 1
        INTO :KIND, :KD, :ZK, :BOL
  DO
  BEGIN
    IF (KIND = 1) THEN BEGIN STAC1_KD = KD; STAC1_ZK = ZK; STAC1_BOL = BOL; END
    IF (KIND = 6) THEN BEGIN SPEC_KD = KD; SPEC_ZK = ZK; SPEC_BOL = BOL; END
    IF (KIND = 2) THEN BEGIN STAC2_KD = KD; STAC2_ZK = ZK; STAC2_BOL = BOL; END
    IF (KIND = 3) THEN BEGIN STAC3_KD = KD; STAC3_ZK = ZK; STAC3_BOL = BOL; END
    IF (KIND = 4) THEN BEGIN STAC4_KD = KD; STAC4_ZK = ZK; STAC4_BOL = BOL; END
  END
  /* a patient treated in two day-care kinds is one patient of day care */
  SELECT COALESCE(SUM(M.KDOMS), 0), COUNT(DISTINCT S.ID_ILL),
         COUNT(DISTINCT COALESCE(S.FAMILY, '') || '|' || COALESCE(S.NAME, '') || '|' ||
                        COALESCE(S.FATHER, '') || '|' || COALESCE(CAST(S.DR AS VARCHAR(30)), ''))
    FROM REPORTS R
    JOIN STACION S ON S.REPN = R.REPN
    JOIN MTL M ON M.ID_ILL = S.ID_ILL AND M.OPLAT = R.OPLAT
   WHERE R.DATE_BEG BETWEEN :P_DB AND :P_DE
     AND R.SEE1 = 1 AND R.SEE2 = 1
     AND (:P_LPU = 0 OR R.LPU = :P_LPU)
     AND R.TIP_STAC IN (2, 3, 4) AND R.OPLAT = 1
    INTO :STACDN_KD, :STACDN_ZK, :STACDN_BOL;
  SUSPEND;
END^

SET TERM ; ^
