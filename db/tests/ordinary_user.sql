/* What an ordinary user (db/tests/run connects as IVANOV, not the owner of
   the database) may do with the procedures: journal a print and read a
   case's sheets, but not hand out roles: DEFINE_ROLE refuses with
   E_NO_RIGHTS before any membership changes. E_TEST_FAILED and the role
   ECONOMIST come from the runner. */

SET BAIL ON;

EXECUTE PROCEDURE SP_AUDIT('P', '1000', 2);
SELECT COUNT(*) AS SHEET_ROWS FROM SP_RMTLDETAIL(1000, '31.01.2017');
COMMIT;

SET TERM ^ ;

EXECUTE BLOCK AS
  DECLARE REFUSED BOOLEAN = FALSE;
  DECLARE ERR SMALLINT;
BEGIN
  BEGIN
    EXECUTE PROCEDURE DEFINE_ROLE('IVANOV', 'ECONOMIST') RETURNING_VALUES :ERR;
    WHEN EXCEPTION E_NO_RIGHTS DO REFUSED = TRUE;
  END
  IF (NOT REFUSED) THEN
    EXCEPTION E_TEST_FAILED 'DEFINE_ROLE obeyed an ordinary user';
  IF (EXISTS (SELECT 1 FROM RDB$USER_PRIVILEGES WHERE RDB$PRIVILEGE = 'M' AND RDB$USER = 'IVANOV')) THEN
    EXCEPTION E_TEST_FAILED 'DEFINE_ROLE changed a membership for an ordinary user';
END^

SET TERM ; ^
