/* SP_GETCOPBYLEVEL on a fresh year database (db/tests/run): one register
   with sheets of every level, payment sources 1 and 6, and empty parts.
   A failed check raises E_TEST_FAILED. */

SET BAIL ON;

CREATE EXCEPTION E_TEST_FAILED 'check failed';
COMMIT;

INSERT INTO REPORTS (REPN, LPU, TIP_STAC, OPLAT, INOGOR, DATE_BEG, DATE_END)
  VALUES (500, 1, 1, 1, '0', '01.03.2025', '31.03.2025');
INSERT INTO STACION (ID_ILL, REPN) VALUES (5000, 500);
/* Р with both costs; Г without the accompanying cost; no level (takes the
   institution's); С; a sheet of source 6; a sheet of another register. */
INSERT INTO MTL (ID, ID_ILL, REPN, NOM_MTL, OPLAT, UR_COST, KD, KDOMS, OCNCOST, DOPCOST)
  VALUES (1, 5000, 500, 1, 1, 1, 10, 10, 1000, 200);
INSERT INTO MTL (ID, ID_ILL, REPN, NOM_MTL, OPLAT, UR_COST, KD, KDOMS, OCNCOST, DOPCOST)
  VALUES (2, 5000, 500, 2, 1, 3, 5, 4, 500, NULL);
INSERT INTO MTL (ID, ID_ILL, REPN, NOM_MTL, OPLAT, UR_COST, KD, KDOMS, OCNCOST, DOPCOST)
  VALUES (3, 5000, 500, 3, 1, NULL, 2, 2, 100.50, 0.25);
INSERT INTO MTL (ID, ID_ILL, REPN, NOM_MTL, OPLAT, UR_COST, KD, KDOMS, OCNCOST, DOPCOST)
  VALUES (4, 5000, 500, 4, 1, 2, 1, 1, 10, NULL);
INSERT INTO MTL (ID, ID_ILL, REPN, NOM_MTL, OPLAT, UR_COST, KD, KDOMS, OCNCOST, DOPCOST)
  VALUES (5, 5000, 500, 5, 6, 4, 7, 7, 700, 70);
COMMIT;

SET TERM ^ ;

EXECUTE BLOCK AS
  DECLARE SEEN VARCHAR(300) = '';
  DECLARE LEV VARCHAR(2); DECLARE KD INTEGER; DECLARE OSN NUMERIC(15,2);
  DECLARE DOP NUMERIC(15,2);
BEGIN
  /* source 1 only, institution level К ('5') */
  FOR SELECT RUROV, SUM(RKD), SUM(ROCNCOST), SUM(RDOPCOST)
        FROM SP_GETCOPBYLEVEL(500, '5', '31.03.2025', 1, 1)
       GROUP BY RUROV ORDER BY RUROV
        INTO :LEV, :KD, :OSN, :DOP
  DO
    SEEN = SEEN || LEV || ':' || KD || ':' || CAST(OSN * 100 AS INTEGER) || ':' ||
           CAST(DOP * 100 AS INTEGER) || ' ';
  IF (SEEN <> '3:10:100000:20000 4:4:50000:0 5:2:10050:25 С:1:1000:0 ') THEN
    EXCEPTION E_TEST_FAILED 'source 1: ' || SEEN;

  /* both sources: the К sheet of source 6 joins the institution's own */
  SELECT SUM(RKD), SUM(ROCNCOST) FROM SP_GETCOPBYLEVEL(500, '5', '31.03.2025', 1, 6)
   WHERE RUROV = '5' INTO :KD, :OSN;
  IF (KD <> 9 OR OSN <> 800.50) THEN
    EXCEPTION E_TEST_FAILED 'sources 1 and 6: ' || KD || ' ' || OSN;

  /* an unknown register gives no rows */
  IF (EXISTS (SELECT 1 FROM SP_GETCOPBYLEVEL(501, '3', '31.03.2025', 1, 1))) THEN
    EXCEPTION E_TEST_FAILED 'rows for an unknown register';
END^

SET TERM ; ^
