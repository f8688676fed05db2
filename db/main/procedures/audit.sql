/* SP_AUDIT: writes one row of the event journal AUDIT for the current
   connection: the connected user, the client's address, the action, the
   time, the comment, the attachment and the kind of print.
     U_ACT   'C' login, 'D' logout, 'P' print (case ignored)
     COMMENT free text, up to 250 characters
     TYPE_P  kind of print for 'P': 1 register, 2 statistical card, 3 sheet,
             4 sheet for a service, 5 frequency-analysis print
   Every user who prints writes the journal, so the procedure carries its
   own right to insert and everyone may run it. */

SET TERM ^ ;

CREATE PROCEDURE SP_AUDIT (
  U_ACT   CHAR(1),
  COMMENT VARCHAR(250),
  TYPE_P  SMALLINT)
AS
  DECLARE VARIABLE ACT CHAR(1);
  DECLARE VARIABLE HOST VARCHAR(255);
BEGIN
  ACT = UPPER(U_ACT);
  IF (ACT IS NULL OR ACT NOT IN ('C', 'D', 'P')) THEN
    EXCEPTION E_BAD_ARGUMENT 'SP_AUDIT: неизвестное действие "' || COALESCE(U_ACT, '') ||
      '" (ожидается C, D или P)';
  IF (ACT = 'P' AND (TYPE_P IS NULL OR TYPE_P NOT BETWEEN 1 AND 5)) THEN
    EXCEPTION E_BAD_ARGUMENT 'SP_AUDIT: неизвестный вид печати ' || COALESCE(TYPE_P, 'NULL');

  /* The server reports "address/port" for some protocols; the journal keeps
     the address alone, as the journal's address filter compares it. An
     embedded attachment has no address. */
  HOST = RDB$GET_CONTEXT('SYSTEM', 'CLIENT_ADDRESS');
  IF (POSITION('/' IN HOST) > 0) THEN
    HOST = SUBSTRING(HOST FROM 1 FOR POSITION('/' IN HOST) - 1);

  INSERT INTO AUDIT (ID, USER_NAME, USER_HOST, USER_ACTION, USER_TS, COMMENT, ATT_ID, TYPE_P)
  VALUES (GEN_ID(GEN_AUDIT_ID, 1), CURRENT_USER, SUBSTRING(:HOST FROM 1 FOR 15), :ACT,
          CURRENT_TIMESTAMP, :COMMENT, CURRENT_CONNECTION, :TYPE_P);
END^

SET TERM ; ^

GRANT INSERT ON AUDIT TO PROCEDURE SP_AUDIT;
GRANT USAGE ON GENERATOR GEN_AUDIT_ID TO PROCEDURE SP_AUDIT;
GRANT EXECUTE ON PROCEDURE SP_AUDIT TO PUBLIC;

COMMIT;
