/* Procedures of the acts database (Firebird). */

CREATE EXCEPTION E_BAD_ARGUMENT 'Недопустимый аргумент процедуры';

/* Whoever records a sanction may be refused with the message. */
GRANT USAGE ON EXCEPTION E_BAD_ARGUMENT TO PUBLIC;

SET TERM ^ ;

/* sp_set_sank: records one sanction of a case and returns its key S_CODE.
   The care condition, the kind, the source and the amounts are checked
   here, so that a sanction the reconciliation commands and the acts could
   never find (an unknown care condition) or count (a negative amount) is
   refused instead of stored. An empty S_IST is stored as 0, "source not
   yet known", as the reconciliation expects. */
CREATE PROCEDURE SP_SET_SANK (
  USL_OK      SMALLINT,
  ID_REPORT   INTEGER,
  DATE_REPORT DATE,
  IDCASE      INTEGER,
  MCOD        VARCHAR(6),
  SMO         INTEGER,
  S_SUM       NUMERIC(15,2),
  S_PENALTY   NUMERIC(15,2),
  S_TIP       SMALLINT,
  S_OSN       INTEGER,
  S_COM       VARCHAR(250),
  S_IST       SMALLINT,
  SUMV        NUMERIC(15,2),
  PARAM_GROUP SMALLINT,
  ID_AKT      INTEGER)
RETURNS (
  S_CODE INTEGER)
AS
BEGIN
  IF (USL_OK IS NULL OR USL_OK NOT IN (1, 11, 12, 13, 22, 23, 24)) THEN
    EXCEPTION E_BAD_ARGUMENT 'sp_set_sank: неизвестное условие оказания помощи USL_OK=' ||
      COALESCE(USL_OK, 'NULL');
  IF (ID_REPORT IS NULL OR DATE_REPORT IS NULL OR IDCASE IS NULL) THEN
    EXCEPTION E_BAD_ARGUMENT 'sp_set_sank: не заданы реестр, дата реестра или случай';
  IF (S_TIP IS NULL OR S_TIP NOT IN (1, 2, 3)) THEN
    EXCEPTION E_BAD_ARGUMENT 'sp_set_sank: неизвестный вид санкции S_TIP=' ||
      COALESCE(S_TIP, 'NULL');
  IF (S_IST IS NOT NULL AND S_IST NOT IN (0, 1, 2, 3)) THEN
    EXCEPTION E_BAD_ARGUMENT 'sp_set_sank: неизвестный источник санкции S_IST=' || S_IST;
  IF (S_SUM < 0 OR S_PENALTY < 0) THEN
    EXCEPTION E_BAD_ARGUMENT 'sp_set_sank: сумма санкции и штраф не могут быть отрицательными';

  S_CODE = GEN_ID(GEN_SANK_ID, 1);
  INSERT INTO SANK (S_CODE, USL_OK, ID_REPORT, DATE_REPORT, IDCASE, MCOD, SMO, S_SUM,
                    S_PENALTY, S_TIP, S_OSN, S_COM, S_IST, SUMV, PARAM_GROUP, ID_AKT)
  VALUES (:S_CODE, :USL_OK, :ID_REPORT, :DATE_REPORT, :IDCASE, :MCOD, :SMO,
          COALESCE(:S_SUM, 0), COALESCE(:S_PENALTY, 0), :S_TIP, :S_OSN, :S_COM,
          COALESCE(:S_IST, 0), :SUMV, :PARAM_GROUP, :ID_AKT);
END^

/* sp_del_sank: deletes the sanctions of one register (care condition,
   register number and end date) unless an act was built on any of them.
   One row: IS_DONE true when they were deleted (also when there were none),
   false when an act holds one of them; then nothing is deleted. */
CREATE PROCEDURE SP_DEL_SANK (
  USL_OK      SMALLINT,
  ID_REPORT   INTEGER,
  DATE_REPORT DATE)
RETURNS (
  IS_DONE BOOLEAN)
AS
BEGIN
  IF (USL_OK IS NULL OR ID_REPORT IS NULL OR DATE_REPORT IS NULL) THEN
    EXCEPTION E_BAD_ARGUMENT 'sp_del_sank: не заданы условие оказания помощи, реестр или дата реестра';
  IF (EXISTS (SELECT 1 FROM SANK
               WHERE ID_REPORT = :ID_REPORT AND DATE_REPORT = :DATE_REPORT
                 AND USL_OK = :USL_OK AND ID_AKT > 0)) THEN
    IS_DONE = FALSE;
  ELSE
  BEGIN
    DELETE FROM SANK
     WHERE ID_REPORT = :ID_REPORT AND DATE_REPORT = :DATE_REPORT AND USL_OK = :USL_OK;
    IS_DONE = TRUE;
  END
  SUSPEND;
END^

SET TERM ; ^

GRANT USAGE ON GENERATOR GEN_SANK_ID TO PROCEDURE SP_SET_SANK;
GRANT INSERT ON SANK TO PROCEDURE SP_SET_SANK;
GRANT SELECT, DELETE ON SANK TO PROCEDURE SP_DEL_SANK;

COMMIT;
