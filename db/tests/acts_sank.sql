/* sp_set_sank and sp_del_sank keep the sanctions of the acts database
   consistent: a register's sanctions go only together, only when no act
   holds one of them, and never touch another register's (or another care
   condition's) rows. Runs on a fresh acts database (db/tests/run); a failed
   check raises E_TEST_FAILED. */

SET BAIL ON;

CREATE EXCEPTION E_TEST_FAILED 'check failed';
COMMIT;

SET TERM ^ ;

EXECUTE BLOCK AS
  DECLARE CODE1 INTEGER; DECLARE CODE2 INTEGER; DECLARE CODE3 INTEGER;
  DECLARE N INTEGER;
  DECLARE DONE BOOLEAN;
  DECLARE IST SMALLINT; DECLARE SUMMA NUMERIC(15,2);
  DECLARE CODE INTEGER;
BEGIN
  /* register 400 of January (two cases), the same register number in
     February (another year database's register), and register 401 */
  EXECUTE PROCEDURE SP_SET_SANK(1, 400, '31.01.2017', 4000, '450001', 45001, 6000, 0, 1, 12,
                                'МЭК', 1, 10000, 0, NULL) RETURNING_VALUES :CODE1;
  EXECUTE PROCEDURE SP_SET_SANK(1, 400, '31.01.2017', 4001, '450001', 45, 0, 0, 3, 0,
                                NULL, NULL, 8000, 10, NULL) RETURNING_VALUES :CODE2;
  EXECUTE PROCEDURE SP_SET_SANK(1, 400, '28.02.2017', 4100, '450001', 45, 100, 0, 2, 0,
                                NULL, 2, 900, 3, NULL) RETURNING_VALUES :CODE;
  EXECUTE PROCEDURE SP_SET_SANK(11, 400, '31.01.2017', 4200, '450001', 45, 100, 0, 2, 0,
                                NULL, 2, 900, 3, NULL) RETURNING_VALUES :CODE;
  EXECUTE PROCEDURE SP_SET_SANK(22, 401, '31.01.2017', 4010, '450002', 45002, 500, 50, 2, 0,
                                'МЭЭ', 3, 2000, 3, NULL) RETURNING_VALUES :CODE3;
  IF (CODE1 IS NULL OR CODE2 IS NULL OR CODE1 = CODE2) THEN
    EXCEPTION E_TEST_FAILED 'sp_set_sank keys ' || COALESCE(CODE1, '?') || ', ' || COALESCE(CODE2, '?');
  SELECT S_IST, S_SUM FROM SANK WHERE S_CODE = :CODE2 INTO :IST, :SUMMA;
  IF (IST <> 0 OR SUMMA <> 0) THEN
    EXCEPTION E_TEST_FAILED 'sp_set_sank stored source ' || IST || ' sum ' || SUMMA;

  /* deleting register 400 of January takes its two rows only */
  SELECT IS_DONE FROM SP_DEL_SANK(1, 400, '31.01.2017') INTO :DONE;
  IF (NOT DONE) THEN EXCEPTION E_TEST_FAILED 'sp_del_sank refused a free register';
  SELECT COUNT(*) FROM SANK WHERE S_CODE IN (:CODE1, :CODE2) INTO :N;
  IF (N <> 0) THEN EXCEPTION E_TEST_FAILED 'sp_del_sank left ' || N || ' rows of register 400';
  SELECT COUNT(*) FROM SANK INTO :N;
  IF (N <> 3) THEN EXCEPTION E_TEST_FAILED 'sp_del_sank took other rows: ' || N || ' left';

  /* a register without sanctions is done at once */
  SELECT IS_DONE FROM SP_DEL_SANK(1, 499, '31.01.2017') INTO :DONE;
  IF (NOT DONE) THEN EXCEPTION E_TEST_FAILED 'sp_del_sank refused an empty register';

  /* an act on one sanction keeps the whole register: rows with the mark
     -1 (register not accepted) do not count as an act */
  EXECUTE PROCEDURE SP_SET_SANK(22, 401, '31.01.2017', 4011, '450002', 45002, 300, 0, 3, 0,
                                NULL, 3, 1000, 3, -1) RETURNING_VALUES :CODE;
  INSERT INTO ACTS (ID, ACTNUMBER) VALUES (9, 'А-9');
  UPDATE SANK SET ID_AKT = 9 WHERE S_CODE = :CODE3;
  SELECT IS_DONE FROM SP_DEL_SANK(22, 401, '31.01.2017') INTO :DONE;
  IF (DONE) THEN EXCEPTION E_TEST_FAILED 'sp_del_sank deleted a register with an act';
  SELECT COUNT(*) FROM SANK WHERE ID_REPORT = 401 INTO :N;
  IF (N <> 2) THEN EXCEPTION E_TEST_FAILED 'sp_del_sank deleted part of a register with an act';

  UPDATE SANK SET ID_AKT = -1 WHERE S_CODE = :CODE3;
  SELECT IS_DONE FROM SP_DEL_SANK(22, 401, '31.01.2017') INTO :DONE;
  SELECT COUNT(*) FROM SANK WHERE ID_REPORT = 401 INTO :N;
  IF (NOT DONE OR N <> 0) THEN
    EXCEPTION E_TEST_FAILED 'sp_del_sank kept a register of an unaccepted report';
END^

/* Sanctions no command could find or count are refused, and nothing is
   stored for them. */
EXECUTE BLOCK AS
  DECLARE REFUSED INTEGER = 0;
  DECLARE BEFORE_ROWS INTEGER;
  DECLARE AFTER_ROWS INTEGER;
  DECLARE DONE BOOLEAN;
  DECLARE CODE INTEGER;
BEGIN
  SELECT COUNT(*) FROM SANK INTO :BEFORE_ROWS;
  BEGIN
    EXECUTE PROCEDURE SP_SET_SANK(0, 402, '31.01.2017', 4020, '450001', 45, 100, 0, 1, 0,
                                  NULL, 1, 100, 0, NULL) RETURNING_VALUES :CODE;
    WHEN EXCEPTION E_BAD_ARGUMENT DO REFUSED = REFUSED + 1;
  END
  BEGIN
    EXECUTE PROCEDURE SP_SET_SANK(1, 402, '31.01.2017', 4020, '450001', 45, 100, 0, 4, 0,
                                  NULL, 1, 100, 0, NULL) RETURNING_VALUES :CODE;
    WHEN EXCEPTION E_BAD_ARGUMENT DO REFUSED = REFUSED + 1;
  END
  BEGIN
    EXECUTE PROCEDURE SP_SET_SANK(1, 402, '31.01.2017', 4020, '450001', 45, -100, 0, 1, 0,
                                  NULL, 1, 100, 0, NULL) RETURNING_VALUES :CODE;
    WHEN EXCEPTION E_BAD_ARGUMENT DO REFUSED = REFUSED + 1;
  END
  BEGIN
    EXECUTE PROCEDURE SP_SET_SANK(1, 402, '31.01.2017', 4020, '450001', 45, 100, 0, 1, 0,
                                  NULL, 5, 100, 0, NULL) RETURNING_VALUES :CODE;
    WHEN EXCEPTION E_BAD_ARGUMENT DO REFUSED = REFUSED + 1;
  END
  BEGIN
    EXECUTE PROCEDURE SP_SET_SANK(1, NULL, '31.01.2017', 4020, '450001', 45, 100, 0, 1, 0,
                                  NULL, 1, 100, 0, NULL) RETURNING_VALUES :CODE;
    WHEN EXCEPTION E_BAD_ARGUMENT DO REFUSED = REFUSED + 1;
  END
  BEGIN
    SELECT IS_DONE FROM SP_DEL_SANK(1, 402, NULL) INTO :DONE;
    WHEN EXCEPTION E_BAD_ARGUMENT DO REFUSED = REFUSED + 1;
  END
  IF (REFUSED <> 6) THEN EXCEPTION E_TEST_FAILED 'only ' || REFUSED || ' of 6 bad calls refused';
  SELECT COUNT(*) FROM SANK INTO :AFTER_ROWS;
  IF (AFTER_ROWS <> BEFORE_ROWS) THEN EXCEPTION E_TEST_FAILED 'a refused sanction was stored';
END^

SET TERM ; ^

COMMIT;
