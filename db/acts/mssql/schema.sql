/* Acts database on Microsoft SQL Server: the same tables as
   db/acts/firebird/schema.sql, for installations that keep the acts on the
   fund's SQL Server. Run in the acts catalogue. The questionnaire table
   Selections lives in the catalogue Anketa of the same server
   (anketa.sql). */

/* USL_OK: care condition (1, 11, 12 round the clock from payment sources 1,
   6, 7; 22..24 day kinds 2..4; 13 in old rows). S_TIP: 1 МЭК, 2 МЭЭ,
   3 ЭКМП. S_IST: 1 insurer to institution, 2 fund to institution, 3 fund to
   insurer, 0 not yet known. ID_AKT: NULL = free, -1 = the register is not
   accepted, positive = the act (Acts.Id) that includes the sanction. */
CREATE TABLE dbo.sank (
  S_CODE      int IDENTITY(1, 1) NOT NULL,
  USL_OK      tinyint NOT NULL,
  ID_REPORT   int NOT NULL,
  DATE_REPORT datetime NOT NULL,
  IDCASE      int NOT NULL,
  MCOD        varchar(6) NULL,
  SMO         int NULL,
  S_SUM       money NULL,
  S_PENALTY   money NULL,
  S_TIP       tinyint NOT NULL,
  S_OSN       int NULL,
  S_COM       nvarchar(250) NULL,
  S_IST       tinyint NOT NULL CONSTRAINT DF_sank_S_IST DEFAULT (0),
  SUMV        money NULL,
  PARAM_GROUP smallint NULL,
  ID_AKT      int NULL,
  CONSTRAINT PK_sank PRIMARY KEY (S_CODE),
  CONSTRAINT CK_sank_S_TIP CHECK (S_TIP IN (1, 2, 3))
);
GO

CREATE INDEX IX_sank_report ON dbo.sank (ID_REPORT, DATE_REPORT);
CREATE INDEX IX_sank_idcase ON dbo.sank (IDCASE);
GO

CREATE TABLE dbo.Acts (
  Id        int IDENTITY(1, 1) NOT NULL,
  ActNumber nvarchar(50) NULL,
  CONSTRAINT PK_Acts PRIMARY KEY (Id)
);
GO

/* Reason groups of МЭЭ and ЭКМП sanctions, shown as ID - FullName. */
CREATE TABLE dbo.ParamGroups (
  ID        smallint NOT NULL,
  FullName  nvarchar(250) NULL,
  CONSTRAINT PK_ParamGroups PRIMARY KEY (ID)
);
GO

/* Cases of an act: ForeignId is the case (STACION.ID_ILL). */
CREATE TABLE dbo.Expertises (
  Id        int IDENTITY(1, 1) NOT NULL,
  ForeignId int NULL,
  ActId     int NULL,
  CONSTRAINT PK_Expertises PRIMARY KEY (Id)
);
GO

CREATE INDEX IX_Expertises_ForeignId ON dbo.Expertises (ForeignId);
GO

/* Codes of violations (such as 3.2.3) of the sanction bases (sank.S_OSN). */
CREATE TABLE dbo.SANCTIONS (
  KOD   int NOT NULL,
  CODE  varchar(20) NULL,
  CONSTRAINT PK_SANCTIONS PRIMARY KEY (KOD)
);
GO
