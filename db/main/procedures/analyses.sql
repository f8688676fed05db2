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

/* SP_GETKDBYLEVELLPU: the paid bed-days of one institution's accepted
   registers whose month lies in P_DB..P_DE, for one kind of care and
   payment source, by register month, bed profile and care level. The level
   is a digit: '3' Р, '4' Г, '5' К; a sheet without a level of its own takes
   P_DEFLEV, the institution's. The other levels come back as digits too
   ('2' С, '6' Ф), so that the caller can name and skip them. The origin of
   the patients is INOGOR P_INOGOR or P_INOGOR1 (both '0' or both '1' for
   one origin, '0' and '1' for both). */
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
         AND (R.INOGOR = :P_INOGOR OR R.INOGOR = :P_INOGOR1)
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

SET TERM ; ^

GRANT SELECT ON REPORTS TO PROCEDURE SP_GETKDBYLEVELLPU;
GRANT SELECT ON MTL TO PROCEDURE SP_GETKDBYLEVELLPU;
GRANT EXECUTE ON PROCEDURE SP_GETKDBYLEVELLPU TO PUBLIC;
