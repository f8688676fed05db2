/* Procedures of the acts database on Microsoft SQL Server; the same rules
   as db/acts/firebird/procedures.sql. */

/* sp_set_sank: records one sanction of a case; @S_CODE returns its key.
   An unknown care condition, kind or source and a negative amount are
   refused instead of stored. An empty @S_IST is stored as 0, "source not
   yet known", as the reconciliation expects. */
CREATE PROCEDURE dbo.sp_set_sank
  @USL_OK      tinyint,
  @ID_REPORT   int,
  @DATE_REPORT datetime,
  @IDCASE      int,
  @MCOD        varchar(6),
  @SMO         int,
  @S_SUM       money,
  @S_PENALTY   money,
  @S_TIP       tinyint,
  @S_OSN       int,
  @S_COM       nvarchar(250),
  @S_IST       tinyint,
  @SUMV        money,
  @PARAM_GROUP smallint,
  @ID_AKT      int,
  @S_CODE      int = NULL OUTPUT
AS
BEGIN
  SET NOCOUNT ON;
  IF @USL_OK IS NULL OR @USL_OK NOT IN (1, 11, 12, 13, 22, 23, 24)
  BEGIN
    RAISERROR (N'sp_set_sank: неизвестное условие оказания помощи USL_OK=%d', 16, 1, @USL_OK);
    RETURN;
  END;
  IF @ID_REPORT IS NULL OR @DATE_REPORT IS NULL OR @IDCASE IS NULL
  BEGIN
    RAISERROR (N'sp_set_sank: не заданы реестр, дата реестра или случай', 16, 1);
    RETURN;
  END;
  IF @S_TIP IS NULL OR @S_TIP NOT IN (1, 2, 3)
  BEGIN
    RAISERROR (N'sp_set_sank: неизвестный вид санкции S_TIP=%d', 16, 1, @S_TIP);
    RETURN;
  END;
  IF @S_IST IS NOT NULL AND @S_IST NOT IN (0, 1, 2, 3)
  BEGIN
    RAISERROR (N'sp_set_sank: неизвестный источник санкции S_IST=%d', 16, 1, @S_IST);
    RETURN;
  END;
  IF @S_SUM < 0 OR @S_PENALTY < 0
  BEGIN
    RAISERROR (N'sp_set_sank: сумма санкции и штраф не могут быть отрицательными', 16, 1);
    RETURN;
  END;

  INSERT INTO dbo.sank (USL_OK, ID_REPORT, DATE_REPORT, IDCASE, MCOD, SMO, S_SUM, S_PENALTY,
                        S_TIP, S_OSN, S_COM, S_IST, SUMV, PARAM_GROUP, ID_AKT)
  VALUES (@USL_OK, @ID_REPORT, @DATE_REPORT, @IDCASE, @MCOD, @SMO, ISNULL(@S_SUM, 0),
          ISNULL(@S_PENALTY, 0), @S_TIP, @S_OSN, @S_COM, ISNULL(@S_IST, 0), @SUMV,
          @PARAM_GROUP, @ID_AKT);
  SET @S_CODE = SCOPE_IDENTITY();
END;
GO

/* sp_del_sank: deletes the sanctions of one register (care condition,
   register number and end date) unless an act was built on any of them.
   One row: is_done 1 when they were deleted (also when there were none),
   0 when an act holds one of them; then nothing is deleted. The check and
   the delete hold their locks together, so that no act can take a sanction
   in between. */
CREATE PROCEDURE dbo.sp_del_sank
  @USL_OK      tinyint,
  @ID_REPORT   int,
  @DATE_REPORT datetime
AS
BEGIN
  SET NOCOUNT ON;
  SET XACT_ABORT ON;
  IF @USL_OK IS NULL OR @ID_REPORT IS NULL OR @DATE_REPORT IS NULL
  BEGIN
    RAISERROR (N'sp_del_sank: не заданы условие оказания помощи, реестр или дата реестра', 16, 1);
    RETURN;
  END;

  BEGIN TRANSACTION;
  IF EXISTS (SELECT 1 FROM dbo.sank WITH (UPDLOCK, HOLDLOCK)
              WHERE ID_REPORT = @ID_REPORT AND DATE_REPORT = @DATE_REPORT
                AND USL_OK = @USL_OK AND ID_AKT > 0)
  BEGIN
    COMMIT TRANSACTION;
    SELECT CAST(0 AS bit) AS is_done;
    RETURN;
  END;
  DELETE FROM dbo.sank
   WHERE ID_REPORT = @ID_REPORT AND DATE_REPORT = @DATE_REPORT AND USL_OK = @USL_OK;
  COMMIT TRANSACTION;
  SELECT CAST(1 AS bit) AS is_done;
END;
GO
