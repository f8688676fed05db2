/* LOAD_VETERAN and DEL_VETERAN (db/tests/run): a person loaded in two
   months is one row with two marks; removing a month keeps them while
   another month names them. */

SET BAIL ON;

CREATE EXCEPTION E_TEST_FAILED 'check failed';
COMMIT;

EXECUTE PROCEDURE LOAD_VETERAN 'Иванов', 'Иван', 'Иванович', 'У', '09.05.1925', 'I-AB', '123456', 'Тальмир', '112-233-445 95', NULL, 3;
EXECUTE PROCEDURE LOAD_VETERAN 'Иванов', 'Иван', 'Иванович', 'У', '09.05.1925', 'I-AB', '123456', 'Тальмир', '112-233-445 95', NULL, 4;
EXECUTE PROCEDURE LOAD_VETERAN 'Петров', 'Петр', NULL, 'У', '01.01.1924', NULL, NULL, NULL, NULL, '01.02.2010', 4;
COMMIT;

SET TERM ^ ;
EXECUTE BLOCK AS
BEGIN
  IF ((SELECT COUNT(*) FROM VETERAN) <> 2) THEN
    EXCEPTION E_TEST_FAILED 'two people expected';
  IF (NOT EXISTS (SELECT 1 FROM VETERAN WHERE FAMILY = 'Иванов' AND M_3 = '+' AND M_4 = '+' AND M_1 IS NULL)) THEN
    EXCEPTION E_TEST_FAILED 'Иванов must be marked in months 3 and 4';
END^
SET TERM ; ^

EXECUTE PROCEDURE DEL_VETERAN 4, '0';
COMMIT;

SET TERM ^ ;
EXECUTE BLOCK AS
BEGIN
  /* Петров was only in month 4; Иванов stays with month 3. */
  IF ((SELECT COUNT(*) FROM VETERAN) <> 1 OR NOT EXISTS (SELECT 1 FROM VETERAN WHERE FAMILY = 'Иванов' AND M_3 = '+' AND M_4 IS NULL)) THEN
    EXCEPTION E_TEST_FAILED 'month 4 removal went wrong';
END^
SET TERM ; ^

EXECUTE PROCEDURE DEL_VETERAN 1, '1';
COMMIT;

SET TERM ^ ;
EXECUTE BLOCK AS
  DECLARE VARIABLE REFUSED INTEGER = 0;
BEGIN
  IF (EXISTS (SELECT 1 FROM VETERAN)) THEN
    EXCEPTION E_TEST_FAILED 'the whole register must be gone';
  /* Month 5 has no column: refused. */
  BEGIN
    EXECUTE PROCEDURE LOAD_VETERAN 'Сидоров', NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, 5;
    WHEN EXCEPTION E_BAD_ARGUMENT DO REFUSED = 1;
  END
  IF (REFUSED = 0 OR EXISTS (SELECT 1 FROM VETERAN)) THEN
    EXCEPTION E_TEST_FAILED 'month 5 must be refused';
END^
SET TERM ; ^
