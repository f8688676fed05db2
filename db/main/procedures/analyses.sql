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
