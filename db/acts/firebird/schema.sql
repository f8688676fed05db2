/* Acts database (Firebird): sanctions of medical-economic control and
   expertise recorded for the cases of the year databases, the acts built on
   them, reason groups, the cases of an act, the codes of violations, and
   the questionnaire selections. Dialect 1 and WIN1251 like a year database,
   so the program reaches both through one database layer.

   A sanction belongs to one case of one register: ID_REPORT = REPORTS.REPN
   and DATE_REPORT = REPORTS.DATE_END of the year database, IDCASE =
   STACION.ID_ILL. Unquoted names are stored in upper case (sank is SANK). */

/* USL_OK: care condition (1, 11, 12 round the clock from payment sources 1,
   6, 7; 22..24 day kinds 2..4; 13 in old rows). S_TIP: 1 МЭК, 2 МЭЭ,
   3 ЭКМП. S_IST: 1 insurer to institution, 2 fund to institution, 3 fund to
   insurer, 0 not yet known. ID_AKT: empty = free, -1 = the register is not
   accepted, positive = the act (ACTS.ID) that includes the sanction. */
CREATE TABLE SANK (
  S_CODE      INTEGER NOT NULL,
  USL_OK      SMALLINT NOT NULL,
  ID_REPORT   INTEGER NOT NULL,
  DATE_REPORT DATE NOT NULL,
  IDCASE      INTEGER NOT NULL,
  MCOD        VARCHAR(6),
  SMO         INTEGER,
  S_SUM       NUMERIC(15,2),
  S_PENALTY   NUMERIC(15,2),
  S_TIP       SMALLINT NOT NULL,
  S_OSN       INTEGER,
  S_COM       VARCHAR(250),
  S_IST       SMALLINT DEFAULT 0,
  SUMV        NUMERIC(15,2),
  PARAM_GROUP SMALLINT,
  ID_AKT      INTEGER,
  CONSTRAINT PK_SANK PRIMARY KEY (S_CODE),
  CONSTRAINT CHK_SANK_S_TIP CHECK (S_TIP IN (1, 2, 3))
);

CREATE TABLE ACTS (
  ID        INTEGER NOT NULL,
  ACTNUMBER VARCHAR(50),
  CONSTRAINT PK_ACTS PRIMARY KEY (ID)
);

/* Reason groups of МЭЭ and ЭКМП sanctions, shown as ID - FULLNAME. */
CREATE TABLE PARAMGROUPS (
  ID        SMALLINT NOT NULL,
  FULLNAME  VARCHAR(250),
  CONSTRAINT PK_PARAMGROUPS PRIMARY KEY (ID)
);

/* Cases of an act: FOREIGNID is the case (STACION.ID_ILL). */
CREATE TABLE EXPERTISES (
  ID        INTEGER NOT NULL,
  FOREIGNID INTEGER,
  ACTID     INTEGER,
  CONSTRAINT PK_EXPERTISES PRIMARY KEY (ID)
);

/* Codes of violations (such as 3.2.3) of the sanction bases (S_OSN). */
CREATE TABLE SANCTIONS (
  KOD   INTEGER NOT NULL,
  CODE  VARCHAR(20),
  CONSTRAINT PK_SANCTIONS PRIMARY KEY (KOD)
);

/* Questionnaire selections: persons treated in a year by institution,
   insurer, sex (0 men, 1 women), age group and care condition (1 round the
   clock, 2 day stay). COUNT and YEAR are reserved words here and dialect 1
   cannot quote them, hence SEL_COUNT and SEL_YEAR. */
CREATE TABLE SELECTIONS (
  AGE       SMALLINT,
  SEL_COUNT INTEGER,
  MOCODE    VARCHAR(6),
  SEX       SMALLINT,
  SMOCODE   VARCHAR(5),
  USL_OK    SMALLINT,
  SEL_YEAR  SMALLINT
);

CREATE INDEX IDX_SANK_REPORT ON SANK (ID_REPORT, DATE_REPORT);
CREATE INDEX IDX_SANK_IDCASE ON SANK (IDCASE);
CREATE INDEX IDX_EXPERTISES_CASE ON EXPERTISES (FOREIGNID);
CREATE INDEX IDX_SELECTIONS_YEAR ON SELECTIONS (SEL_YEAR, USL_OK);

CREATE GENERATOR GEN_SANK_ID;
CREATE GENERATOR GEN_ACTS_ID;
CREATE GENERATOR GEN_EXPERTISES_ID;

SET TERM ^ ;

/* Rows inserted by hand or by the reconciliation come without keys. */
CREATE TRIGGER TBI_SANK FOR SANK
ACTIVE BEFORE INSERT POSITION 0
AS
BEGIN
  IF (NEW.S_CODE IS NULL) THEN
    NEW.S_CODE = GEN_ID(GEN_SANK_ID, 1);
END^

CREATE TRIGGER TBI_ACTS FOR ACTS
ACTIVE BEFORE INSERT POSITION 0
AS
BEGIN
  IF (NEW.ID IS NULL) THEN
    NEW.ID = GEN_ID(GEN_ACTS_ID, 1);
END^

CREATE TRIGGER TBI_EXPERTISES FOR EXPERTISES
ACTIVE BEFORE INSERT POSITION 0
AS
BEGIN
  IF (NEW.ID IS NULL) THEN
    NEW.ID = GEN_ID(GEN_EXPERTISES_ID, 1);
END^

SET TERM ; ^

GRANT USAGE ON GENERATOR GEN_SANK_ID TO TRIGGER TBI_SANK;
GRANT USAGE ON GENERATOR GEN_ACTS_ID TO TRIGGER TBI_ACTS;
GRANT USAGE ON GENERATOR GEN_EXPERTISES_ID TO TRIGGER TBI_EXPERTISES;

COMMIT;
