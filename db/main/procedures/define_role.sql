/* DEFINE_ROLE: gives user USERNAME the one role ROLENAME: revokes every
   role the user holds and, when ROLENAME is not empty, grants that role.
   ERR is 0 when done; every failure is an exception.

   Firebird 3 keeps role membership in RDB$USER_PRIVILEGES but refuses
   writes to system tables, so the memberships are changed with GRANT and
   REVOKE. Only an administrator may do that: SYSDBA, the owner of the
   database or a user working in the role RDB$ADMIN; anybody else gets
   E_NO_RIGHTS before anything changes.

   The names end up inside statement text. Dialect 1 has no quoted
   identifiers, so a name must be a plain identifier (a Latin letter or "_"
   first, then Latin letters, digits, "_" or "$", at most 31 characters);
   anything else is refused, which keeps the statements free of injected
   text. Names are taken in upper case, as the server stores them. */

SET TERM ^ ;

CREATE PROCEDURE DEFINE_ROLE (
  USERNAME  VARCHAR(128) CHARACTER SET ASCII,
  ROLENAME  VARCHAR(31))
RETURNS (
  ERR SMALLINT)
AS
  DECLARE VARIABLE UNAME VARCHAR(128) CHARACTER SET ASCII;
  DECLARE VARIABLE RNAME VARCHAR(31);
  DECLARE VARIABLE OWNER_NAME VARCHAR(31);
  DECLARE VARIABLE HELD_ROLE VARCHAR(31);
  DECLARE VARIABLE GRANTOR VARCHAR(31);

  DECLARE FUNCTION IS_PLAIN_NAME (S VARCHAR(128)) RETURNS BOOLEAN
  AS
    DECLARE VARIABLE I INTEGER;
    DECLARE VARIABLE C CHAR(1);
  BEGIN
    IF (S IS NULL OR CHAR_LENGTH(S) = 0 OR CHAR_LENGTH(S) > 31) THEN
      RETURN FALSE;
    I = 1;
    WHILE (I <= CHAR_LENGTH(S)) DO
    BEGIN
      C = SUBSTRING(S FROM I FOR 1);
      IF (NOT (C BETWEEN 'A' AND 'Z' OR C = '_' OR
               (I > 1 AND (C BETWEEN '0' AND '9' OR C = '$')))) THEN
        RETURN FALSE;
      I = I + 1;
    END
    RETURN TRUE;
  END
BEGIN
  SELECT TRIM(RDB$OWNER_NAME) FROM RDB$RELATIONS
   WHERE RDB$RELATION_NAME = 'RDB$DATABASE'
    INTO :OWNER_NAME;
  IF (NOT (CURRENT_USER = 'SYSDBA' OR CURRENT_USER = OWNER_NAME
           OR CURRENT_ROLE = 'RDB$ADMIN')) THEN
    EXCEPTION E_NO_RIGHTS 'DEFINE_ROLE: назначать роли может только администратор';

  UNAME = UPPER(TRIM(USERNAME));
  IF (NOT IS_PLAIN_NAME(UNAME)) THEN
    EXCEPTION E_BAD_ARGUMENT 'DEFINE_ROLE: недопустимое имя пользователя "' ||
      COALESCE(USERNAME, '') || '"';

  RNAME = UPPER(TRIM(COALESCE(ROLENAME, '')));
  IF (RNAME <> '') THEN
  BEGIN
    IF (NOT IS_PLAIN_NAME(RNAME)) THEN
      EXCEPTION E_BAD_ARGUMENT 'DEFINE_ROLE: недопустимое имя роли "' || ROLENAME || '"';
    IF (NOT EXISTS (SELECT 1 FROM RDB$ROLES WHERE RDB$ROLE_NAME = :RNAME)) THEN
      EXCEPTION E_NOT_FOUND 'DEFINE_ROLE: роль ' || RNAME || ' не существует';
  END

  /* A membership granted by someone else can only be revoked in that
     grantor's name. */
  FOR SELECT TRIM(RDB$RELATION_NAME), TRIM(RDB$GRANTOR)
        FROM RDB$USER_PRIVILEGES
       WHERE UPPER(TRIM(RDB$USER)) = :UNAME AND RDB$PRIVILEGE = 'M'
         AND RDB$USER_TYPE = 8
        INTO :HELD_ROLE, :GRANTOR
  DO
  BEGIN
    IF (NOT IS_PLAIN_NAME(HELD_ROLE) OR NOT IS_PLAIN_NAME(GRANTOR)) THEN
      EXCEPTION E_BAD_ARGUMENT 'DEFINE_ROLE: роль ' || HELD_ROLE || ', выданная ' ||
        GRANTOR || ', не может быть отозвана автоматически';
    EXECUTE STATEMENT 'REVOKE ' || HELD_ROLE || ' FROM ' || UNAME || ' GRANTED BY ' || GRANTOR;
  END

  IF (RNAME <> '') THEN
    EXECUTE STATEMENT 'GRANT ' || RNAME || ' TO ' || UNAME;
  ERR = 0;
END^

SET TERM ; ^

/* Anybody may call it; the procedure itself turns away whoever is not an
   administrator, with a message instead of a bare permission error. */
GRANT EXECUTE ON PROCEDURE DEFINE_ROLE TO PUBLIC;

COMMIT;
