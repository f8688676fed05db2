/* Procedures of the analysis window. */

SET TERM ^ ;

/* SP_GETCOPBYLEVEL: the sheets of one register paid from source OP1 or OP2,
   one row per sheet, with the care level of its cost as a level code
   ('3' Р, '4' Г, '5' К), its paid bed-days and its costs for the main and
   for the accompanying diseases. A sheet without a level of its own takes
   P_DEFLEV, the institution's level; the levels that have no code (С, Ф)
   come back as their letters, so that the caller can name them. P_DATE,
   the last day of the period, is part of the call for callers that price
   by date. */
CREATE PROCEDURE SP_GETCOPBYLEVEL (
  P_REPN INTEGER,
  P_DEFLEV VARCHAR(1),
  P_DATE DATE,
  OP1 INTEGER,
  OP2 INTEGER)
RETURNS (
  RUROV VARCHAR(2),
  RKD INTEGER,
  ROCNCOST NUMERIC(15,2),
  RDOPCOST NUMERIC(15,2))
AS
  DECLARE VARIABLE LEVEL_OF_COST SMALLINT;
BEGIN
  FOR SELECT UR_COST, COALESCE(KDOMS, 0), COALESCE(OCNCOST, 0), COALESCE(DOPCOST, 0)
        FROM MTL
       WHERE REPN = :P_REPN AND OPLAT IN (:OP1, :OP2)
        INTO :LEVEL_OF_COST, :RKD, :ROCNCOST, :RDOPCOST
  DO
  BEGIN
    RUROV = CASE COALESCE(LEVEL_OF_COST, 0)
              WHEN 0 THEN P_DEFLEV
              WHEN 1 THEN '3'
              WHEN 2 THEN 'С'
              WHEN 3 THEN '4'
              WHEN 4 THEN '5'
              WHEN 5 THEN 'Ф'
              ELSE CAST(LEVEL_OF_COST AS VARCHAR(2))
            END;
    SUSPEND;
  END
END^

SET TERM ; ^

GRANT SELECT ON MTL TO PROCEDURE SP_GETCOPBYLEVEL;
GRANT EXECUTE ON PROCEDURE SP_GETCOPBYLEVEL TO PUBLIC;

SET TERM ^ ;

/* SP_GETKDBYLEVEL: the sheets of one register paid from source OP1 or OP2,
   one row per sheet: its bed profile, the care level of its cost as a level
   code ('3' Р, '4' Г, '5' К, P_DEFLEV when the sheet has none, the letter
   for the levels without a code), its claimed, paid and intensive-care
   bed-days and its costs. */
CREATE PROCEDURE SP_GETKDBYLEVEL (
  P_REPN INTEGER,
  P_DEFLEV VARCHAR(1),
  P_DATE DATE,
  OPL1 INTEGER,
  OPL2 INTEGER)
RETURNS (
  RPRF INTEGER,
  RUROV VARCHAR(2),
  RKD INTEGER,
  RKDOMS INTEGER,
  RINTENSIV INTEGER,
  ROSN NUMERIC(15,2),
  RDOP NUMERIC(15,2),
  RCOST NUMERIC(15,2))
AS
  DECLARE VARIABLE LEVEL_OF_COST SMALLINT;
BEGIN
  FOR SELECT COALESCE(PR_OMS, 0), UR_COST, COALESCE(KD, 0), COALESCE(KDOMS, 0),
             COALESCE(INTENSIV, 0), COALESCE(OCNCOST, 0), COALESCE(DOPCOST, 0)
        FROM MTL
       WHERE REPN = :P_REPN AND OPLAT IN (:OPL1, :OPL2)
        INTO :RPRF, :LEVEL_OF_COST, :RKD, :RKDOMS, :RINTENSIV, :ROSN, :RDOP
  DO
  BEGIN
    RUROV = CASE COALESCE(LEVEL_OF_COST, 0)
              WHEN 0 THEN P_DEFLEV
              WHEN 1 THEN '3'
              WHEN 2 THEN 'С'
              WHEN 3 THEN '4'
              WHEN 4 THEN '5'
              WHEN 5 THEN 'Ф'
              ELSE CAST(LEVEL_OF_COST AS VARCHAR(2))
            END;
    RCOST = ROSN + RDOP;
    SUSPEND;
  END
END^

SET TERM ; ^

GRANT SELECT ON MTL TO PROCEDURE SP_GETKDBYLEVEL;
GRANT EXECUTE ON PROCEDURE SP_GETKDBYLEVEL TO PUBLIC;

SET TERM ^ ;

/* GET_MOTHER: the paid bed-days of the children's stays with a parent (a
   case with a representative in PARENTS) in the accepted registers whose
   month lies from P_DB to P_DE, one row per sheet, by the care level of the
   sheet (its cost level, else the institution's): bed-days and the extra
   payment, the bed-days at the daily price of the service 'PARENT' in
   USL_COST valid on the discharge day (the register's last day while the
   case has none) for the kind of care (TS 5: any day kind). P_GRPS -1 one institution (P_LPU), 0 the whole region, 1 to 5 the
   institutions of that group. A register of an institution the book lacks
   is read too (the whole region, or its code as P_LPU); only its sheets
   without a cost level have no level to go under, and the caller names
   such a register. */
CREATE PROCEDURE GET_MOTHER (
  P_GRPS INTEGER,
  P_LPU INTEGER,
  P_DB DATE,
  P_DE DATE)
RETURNS (
  PRF INTEGER,
  RYKD INTEGER,
  RYSUM NUMERIC(15,2),
  GYKD INTEGER,
  GYSUM NUMERIC(15,2),
  KYKD INTEGER,
  KYSUM NUMERIC(15,2))
AS
  DECLARE VARIABLE LEVEL_OF_COST SMALLINT;
  DECLARE VARIABLE UROV CHAR(1);
  DECLARE VARIABLE KD INTEGER;
  DECLARE VARIABLE TS INTEGER;
  DECLARE VARIABLE OUT_DAY DATE;
  DECLARE VARIABLE DAY_PRICE NUMERIC(15,2);
  DECLARE VARIABLE LPU_FROM INTEGER;
  DECLARE VARIABLE LPU_TO INTEGER;
BEGIN
  /* One institution is read through the index on REPORTS.LPU: a choice
     written as "P_GRPS = -1 AND LPU = P_LPU OR ..." read every register of
     the period on each call. */
  LPU_FROM = -2147483647;
  LPU_TO = 2147483647;
  IF (P_GRPS = -1) THEN
  BEGIN
    LPU_FROM = P_LPU;
    LPU_TO = P_LPU;
  END
  FOR SELECT COALESCE(m.PR_OMS, 0), COALESCE(m.UR_COST, 0), l.UROV, COALESCE(m.KDOMS, 0),
             r.TIP_STAC, COALESCE(s.OUT_STAC, r.DATE_END)
        FROM REPORTS r
        LEFT JOIN LPU l ON l.ID = r.LPU
        JOIN STACION s ON s.REPN = r.REPN
        JOIN MTL m ON m.ID_ILL = s.ID_ILL AND m.REPN = r.REPN
       WHERE r.SEE1 = 1 AND r.SEE2 = 1
         AND r.DATE_BEG >= :P_DB AND r.DATE_BEG <= :P_DE
         AND r.LPU BETWEEN :LPU_FROM AND :LPU_TO
         AND (:P_GRPS IN (-1, 0) OR (:P_GRPS > 0 AND l.LPU_GRPS = :P_GRPS))
         AND EXISTS (SELECT 1 FROM PARENTS pa WHERE pa.ID_ILL = s.ID_ILL)
        INTO :PRF, :LEVEL_OF_COST, :UROV, :KD, :TS, :OUT_DAY
  DO
  BEGIN
    DAY_PRICE = COALESCE((SELECT FIRST 1 COST FROM USL_COST
                           WHERE USLUG = 'PARENT'
                             AND (TS = :TS OR (TS = 5 AND :TS <> 1))
                             AND (DBEG IS NULL OR DBEG <= :OUT_DAY)
                             AND (DEND IS NULL OR DEND >= :OUT_DAY)
                           ORDER BY DBEG DESC), 0);
    RYKD = NULL; RYSUM = NULL; GYKD = NULL; GYSUM = NULL; KYKD = NULL; KYSUM = NULL;
    IF (LEVEL_OF_COST = 1 OR (LEVEL_OF_COST = 0 AND UROV = 'Р')) THEN
    BEGIN
      RYKD = KD; RYSUM = KD * DAY_PRICE;
    END
    ELSE IF (LEVEL_OF_COST = 3 OR (LEVEL_OF_COST = 0 AND UROV = 'Г')) THEN
    BEGIN
      GYKD = KD; GYSUM = KD * DAY_PRICE;
    END
    ELSE IF (LEVEL_OF_COST = 4 OR (LEVEL_OF_COST = 0 AND UROV = 'К')) THEN
    BEGIN
      KYKD = KD; KYSUM = KD * DAY_PRICE;
    END
    IF (RYKD IS NOT NULL OR GYKD IS NOT NULL OR KYKD IS NOT NULL) THEN
      SUSPEND;
  END
END^

/* VOV_ANALIZ: the check-ups of war veterans (cases marked VOV = 1) in the
   accepted registers whose month lies from P_DB to P_DE, by bed profile:
   paid bed-days and the amount of the sheets. P_GRPS and P_LPU as in
   GET_MOTHER; a register of an institution the book lacks counts in the
   whole region and under its code. */
CREATE PROCEDURE VOV_ANALIZ (
  P_GRPS INTEGER,
  P_LPU INTEGER,
  P_DB DATE,
  P_DE DATE)
RETURNS (
  PRF INTEGER,
  KD INTEGER,
  COST NUMERIC(15,2))
AS
BEGIN
  /* One institution has a statement of its own, which reads its registers
     through the index on REPORTS.LPU; any condition that also let every
     institution through made each call read the whole period. */
  IF (P_GRPS = -1) THEN
    FOR SELECT COALESCE(m.PR_OMS, 0), SUM(COALESCE(m.KDOMS, 0)),
               SUM(COALESCE(m.OCNCOST, 0) + COALESCE(m.DOPCOST, 0))
          FROM REPORTS r
          JOIN STACION s ON s.REPN = r.REPN
          JOIN MTL m ON m.ID_ILL = s.ID_ILL AND m.REPN = r.REPN
         WHERE r.LPU = :P_LPU AND r.SEE1 = 1 AND r.SEE2 = 1
           AND r.DATE_BEG >= :P_DB AND r.DATE_BEG <= :P_DE
           AND s.VOV = 1
         GROUP BY 1
          INTO :PRF, :KD, :COST
    DO
      SUSPEND;
  ELSE
    FOR SELECT COALESCE(m.PR_OMS, 0), SUM(COALESCE(m.KDOMS, 0)),
               SUM(COALESCE(m.OCNCOST, 0) + COALESCE(m.DOPCOST, 0))
          FROM REPORTS r
          LEFT JOIN LPU l ON l.ID = r.LPU
          JOIN STACION s ON s.REPN = r.REPN
          JOIN MTL m ON m.ID_ILL = s.ID_ILL AND m.REPN = r.REPN
         WHERE r.SEE1 = 1 AND r.SEE2 = 1
           AND r.DATE_BEG >= :P_DB AND r.DATE_BEG <= :P_DE
           AND (:P_GRPS = 0 OR (:P_GRPS > 0 AND l.LPU_GRPS = :P_GRPS))
           AND s.VOV = 1
         GROUP BY 1
          INTO :PRF, :KD, :COST
    DO
      SUSPEND;
END^

SET TERM ; ^

GRANT SELECT ON REPORTS TO PROCEDURE GET_MOTHER;
GRANT SELECT ON LPU TO PROCEDURE GET_MOTHER;
GRANT SELECT ON STACION TO PROCEDURE GET_MOTHER;
GRANT SELECT ON MTL TO PROCEDURE GET_MOTHER;
GRANT SELECT ON PARENTS TO PROCEDURE GET_MOTHER;
GRANT SELECT ON USL_COST TO PROCEDURE GET_MOTHER;
GRANT EXECUTE ON PROCEDURE GET_MOTHER TO PUBLIC;
GRANT SELECT ON REPORTS TO PROCEDURE VOV_ANALIZ;
GRANT SELECT ON LPU TO PROCEDURE VOV_ANALIZ;
GRANT SELECT ON STACION TO PROCEDURE VOV_ANALIZ;
GRANT SELECT ON MTL TO PROCEDURE VOV_ANALIZ;
GRANT EXECUTE ON PROCEDURE VOV_ANALIZ TO PUBLIC;

SET TERM ^ ;

/* SP_DOCACTION: the sheets of an institution's accepted registers of one
   kind of care and payment source within P_DB..P_DE, with what the doctor
   did about each concomitant disease. One row per sheet (RID 0, RACC the
   number of its concomitant diseases) and one per concomitant disease (RID
   1 to 3, its doctor-action code RKLD: consultation 1, treatment 2,
   diagnostics 4, summed, and the three parts RK, RL, RD); OPL is the
   sheet's payment source. */
CREATE PROCEDURE SP_DOCACTION (
  P_LPU INTEGER,
  P_DB DATE,
  P_DE DATE,
  P_TS INTEGER,
  P_VID_OP INTEGER)
RETURNS (
  RID INTEGER,
  RACC INTEGER,
  RKLD INTEGER,
  RK INTEGER,
  RL INTEGER,
  RD INTEGER,
  OPL INTEGER)
AS
  DECLARE VARIABLE D1 VARCHAR(7);
  DECLARE VARIABLE D2 VARCHAR(7);
  DECLARE VARIABLE D3 VARCHAR(7);
  DECLARE VARIABLE L1 INTEGER;
  DECLARE VARIABLE L2 INTEGER;
  DECLARE VARIABLE L3 INTEGER;
  DECLARE VARIABLE N INTEGER;
BEGIN
  FOR SELECT TRIM(COALESCE(m.ACCOMP1, '')), TRIM(COALESCE(m.ACCOMP2, '')),
             TRIM(COALESCE(m.ACCOMP3, '')), COALESCE(m.ACCOMP_L1, 0),
             COALESCE(m.ACCOMP_L2, 0), COALESCE(m.ACCOMP_L3, 0), m.OPLAT
        FROM REPORTS r
        JOIN MTL m ON m.REPN = r.REPN
       WHERE r.LPU = :P_LPU AND r.SEE1 = 1 AND r.SEE2 = 1
         AND r.DATE_BEG >= :P_DB AND r.DATE_END <= :P_DE
         AND r.TIP_STAC = :P_TS AND r.OPLAT = :P_VID_OP
        INTO :D1, :D2, :D3, :L1, :L2, :L3, :OPL
  DO
  BEGIN
    RID = 0;
    RACC = IIF(D1 <> '', 1, 0) + IIF(D2 <> '', 1, 0) + IIF(D3 <> '', 1, 0);
    RKLD = NULL; RK = NULL; RL = NULL; RD = NULL;
    SUSPEND;
    RACC = NULL;
    N = 1;
    WHILE (N <= 3) DO
    BEGIN
      IF ((N = 1 AND D1 <> '') OR (N = 2 AND D2 <> '') OR (N = 3 AND D3 <> '')) THEN
      BEGIN
        RID = N;
        RKLD = DECODE(N, 1, L1, 2, L2, L3);
        IF (RKLD BETWEEN 0 AND 7) THEN
        BEGIN
          RK = BIN_AND(RKLD, 1);
          RL = IIF(BIN_AND(RKLD, 2) <> 0, 1, 0);
          RD = IIF(BIN_AND(RKLD, 4) <> 0, 1, 0);
        END
        ELSE
        BEGIN
          RK = 0; RL = 0; RD = 0;
        END
        SUSPEND;
      END
      N = N + 1;
    END
  END
END^

SET TERM ; ^

GRANT SELECT ON REPORTS TO PROCEDURE SP_DOCACTION;
GRANT SELECT ON MTL TO PROCEDURE SP_DOCACTION;
GRANT EXECUTE ON PROCEDURE SP_DOCACTION TO PUBLIC;

SET TERM ^ ;

/* SP_GETKDBYLEVEL_MES: the sheets of every register whose standard of care
   is a code of seven digits, one row per sheet: its register, the profile
   of the standard (the code's first two digits), its age group (the third
   digit: 1 adults), the care level of its cost as a level code ('3' Р,
   '4' Г, '5' К, P_DEFLEV when the sheet has none) and its claimed, paid and
   intensive-care bed-days. */
CREATE PROCEDURE SP_GETKDBYLEVEL_MES (
  P_DEFLEV VARCHAR(1))
RETURNS (
  RREPN INTEGER,
  RPRF INTEGER,
  RVOZR INTEGER,
  RUROV VARCHAR(2),
  RKD INTEGER,
  RKDOMS INTEGER,
  RINTENSIV INTEGER)
AS
  DECLARE VARIABLE LEVEL_OF_COST SMALLINT;
  DECLARE VARIABLE CODE VARCHAR(20);
BEGIN
  FOR SELECT REPN, TRIM(KOD_MES), UR_COST, COALESCE(KD, 0), COALESCE(KDOMS, 0),
             COALESCE(INTENSIV, 0)
        FROM MTL
       WHERE TRIM(KOD_MES) SIMILAR TO '[0-9]{7}'
        INTO :RREPN, :CODE, :LEVEL_OF_COST, :RKD, :RKDOMS, :RINTENSIV
  DO
  BEGIN
    RPRF = CAST(SUBSTRING(CODE FROM 1 FOR 2) AS INTEGER);
    RVOZR = CAST(SUBSTRING(CODE FROM 3 FOR 1) AS INTEGER);
    RUROV = CASE COALESCE(LEVEL_OF_COST, 0)
              WHEN 0 THEN P_DEFLEV
              WHEN 1 THEN '3'
              WHEN 2 THEN 'С'
              WHEN 3 THEN '4'
              WHEN 4 THEN '5'
              WHEN 5 THEN 'Ф'
              ELSE CAST(LEVEL_OF_COST AS VARCHAR(2))
            END;
    SUSPEND;
  END
END^

/* SP_GETKDBYLEVELLPU: the paid bed-days of one institution's accepted
   registers whose month lies in P_DB..P_DE, for one kind of care and
   payment source, by register month, bed profile and care level. The level
   is a digit: '3' Р, '4' Г, '5' К; a sheet without a level of its own takes
   P_DEFLEV, the institution's. The other levels come back as digits too
   ('2' С, '6' Ф), so that the caller can name and skip them. The origins
   admitted are those of P_INOGOR and P_INOGOR1 (both '0' or both '1' for
   one origin, '0' and '1' for both): '0' stands for the local registers,
   any other code for those of every other region, whatever their code,
   and for those without one (IS DISTINCT FROM: "<>" would drop them). */
CREATE PROCEDURE SP_GETKDBYLEVELLPU (
  P_LPU INTEGER,
  P_DB DATE,
  P_DE DATE,
  P_DEFLEV VARCHAR(1),
  P_TS INTEGER,
  P_INOGOR VARCHAR(1),
  P_OPLAT INTEGER,
  P_INOGOR1 VARCHAR(1))
RETURNS (
  RDMONTH DATE,
  RPRF INTEGER,
  RUROV VARCHAR(2),
  RKD INTEGER)
AS
  DECLARE VARIABLE LEVEL_OF_COST SMALLINT;
BEGIN
  FOR SELECT R.DATE_BEG, M.PR_OMS, M.UR_COST, SUM(COALESCE(M.KDOMS, 0))
        FROM REPORTS R
        JOIN MTL M ON M.REPN = R.REPN
       WHERE R.LPU = :P_LPU
         AND R.SEE1 = 1 AND R.SEE2 = 1
         AND R.TIP_STAC = :P_TS
         AND R.OPLAT = :P_OPLAT
         AND M.OPLAT = :P_OPLAT
         AND R.DATE_BEG >= :P_DB
         AND R.DATE_END <= :P_DE
         AND ((R.INOGOR = '0' AND '0' IN (:P_INOGOR, :P_INOGOR1))
               OR (R.INOGOR IS DISTINCT FROM '0' AND (:P_INOGOR IS DISTINCT FROM '0' OR :P_INOGOR1 IS DISTINCT FROM '0')))
       GROUP BY R.DATE_BEG, M.PR_OMS, M.UR_COST
        INTO :RDMONTH, :RPRF, :LEVEL_OF_COST, :RKD
  DO
  BEGIN
    RUROV = CASE COALESCE(LEVEL_OF_COST, 0)
              WHEN 0 THEN P_DEFLEV
              WHEN 1 THEN '3'
              WHEN 2 THEN '2'
              WHEN 3 THEN '4'
              WHEN 4 THEN '5'
              WHEN 5 THEN '6'
              ELSE CAST(LEVEL_OF_COST + 10 AS VARCHAR(2))
            END;
    SUSPEND;
  END
END^

/* SP_GETKDPLAN: the yearly bed-day plan of an institution, kind of care and
   payment source for the bed profiles of one profile of the standards
   (PROF_MES maps it to its bed profile; profile 1 stands for both therapy,
   bed profile 10, and paediatrics, 9), one row per plan line with its bed
   profile RPROMS. */
CREATE PROCEDURE SP_GETKDPLAN (
  RLPU INTEGER,
  RPR INTEGER,
  RTS INTEGER,
  P_OPL INTEGER)
RETURNS (
  RRY INTEGER,
  RGY INTEGER,
  RKY INTEGER,
  RPROMS INTEGER)
AS
BEGIN
  FOR SELECT COALESCE(pl.RY, 0), COALESCE(pl.GY, 0), COALESCE(pl.KY, 0), pl.PROFILE
        FROM PLANINDEX pl
       WHERE pl.LPU = :RLPU AND pl.TS = :RTS AND pl.OPLAT = :P_OPL
         AND COALESCE(pl.NSZ, 0) = 0
         AND ((:RPR = 1 AND pl.PROFILE IN (9, 10))
              OR pl.PROFILE IN (SELECT pm.PROF_MES FROM PROF_MES pm WHERE pm.TIP = :RPR))
        INTO :RRY, :RGY, :RKY, :RPROMS
  DO
    SUSPEND;
END^

SET TERM ; ^

GRANT SELECT ON MTL TO PROCEDURE SP_GETKDBYLEVEL_MES;
GRANT EXECUTE ON PROCEDURE SP_GETKDBYLEVEL_MES TO PUBLIC;
GRANT SELECT ON PLANINDEX TO PROCEDURE SP_GETKDPLAN;
GRANT SELECT ON PROF_MES TO PROCEDURE SP_GETKDPLAN;
GRANT EXECUTE ON PROCEDURE SP_GETKDPLAN TO PUBLIC;
GRANT SELECT ON REPORTS TO PROCEDURE SP_GETKDBYLEVELLPU;
GRANT SELECT ON MTL TO PROCEDURE SP_GETKDBYLEVELLPU;
GRANT EXECUTE ON PROCEDURE SP_GETKDBYLEVELLPU TO PUBLIC;
