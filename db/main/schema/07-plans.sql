/* Plans: the annual plan of an institution by profile with its monthly
   split and the adults/children split of a month, the general plan of an
   institution, the bed plan and the modernisation volumes. The plan import
   deletes PLANINDEX before PLAN2MONTH and inserts the months before their
   plan rows, so these tables carry no foreign keys. Care levels: R, S, G, K
   for Р, С, Г, К. */

/* Annual plan of an institution for a kind of care (TS), payment source,
   reserve-fund flag (NSZ 1 = "НСЗ") and bed profile. */
CREATE TABLE PLANINDEX (
  ID              INTEGER NOT NULL,
  LPU             INTEGER,
  OPLAT           SMALLINT,
  TS              INTEGER,
  NSZ             SMALLINT DEFAULT 0,
  YEARS           SMALLINT,
  PROFILE         INTEGER,
  RY              INTEGER,
  SY              INTEGER,
  GY              INTEGER,
  KY              INTEGER,
  PG_RY           INTEGER,
  PG_SY           INTEGER,
  PG_GY           INTEGER,
  PG_KY           INTEGER,
  SUM_RY          NUMERIC(15,2),
  SUM_SY          NUMERIC(15,2),
  SUM_GY          NUMERIC(15,2),
  SUM_KY          NUMERIC(15,2),
  GR_COST         NUMERIC(15,2),
  GS_COST         NUMERIC(15,2),
  GG_COST         NUMERIC(15,2),
  GK_COST         NUMERIC(15,2),
  YEARMIDBED      INTEGER,
  YEARWORKBED     INTEGER,
  KID_BED         INTEGER,
  LONGTIMEILL     DOUBLE PRECISION,
  YEARMIDBED_CALC DOUBLE PRECISION,
  DATEFROM        DATE,
  DATETO          DATE,
  CONSTRAINT PK_PLANINDEX PRIMARY KEY (ID)
);

/* Monthly split of a plan row (N_MONTH 1..12). */
CREATE TABLE PLAN2MONTH (
  ID        INTEGER NOT NULL,
  PLAN_IDX  INTEGER,
  N_MONTH   SMALLINT,
  RY_M      INTEGER,
  SY_M      INTEGER,
  GY_M      INTEGER,
  KY_M      INTEGER,
  PGR_M     INTEGER,
  PGS_M     INTEGER,
  PGG_M     INTEGER,
  PGK_M     INTEGER,
  SUM_R     NUMERIC(15,2),
  SUM_S     NUMERIC(15,2),
  SUM_G     NUMERIC(15,2),
  SUM_K     NUMERIC(15,2),
  COMMENTS  BLOB SUB_TYPE TEXT,
  CONSTRAINT PK_PLAN2MONTH PRIMARY KEY (ID)
);

/* Adults (V_) and children (D_) split of a monthly row. */
CREATE TABLE PLAN_DIV (
  ID            INTEGER NOT NULL,
  PLAN2MONTH_ID INTEGER,
  V_RY          INTEGER,
  D_RY          INTEGER,
  V_GY          INTEGER,
  D_GY          INTEGER,
  V_KY          INTEGER,
  D_KY          INTEGER,
  V_SY          INTEGER,
  D_SY          INTEGER,
  CONSTRAINT PK_PLAN_DIV PRIMARY KEY (ID)
);

/* General plan indicators of an institution and kind of care. */
CREATE TABLE PISTAC (
  ID          INTEGER NOT NULL,
  LPU         INTEGER,
  TS          INTEGER,
  STACSQ      NUMERIC(15,2),
  FONDCOST    NUMERIC(15,2),
  MEDFIO      VARCHAR(50),
  PP_1        NUMERIC(15,2),
  PP_2        NUMERIC(15,2),
  PP_3        NUMERIC(15,2),
  STFIN1      NUMERIC(15,2),
  STFIN2      NUMERIC(15,2),
  STFIN3      NUMERIC(15,2),
  STFIN4      NUMERIC(15,2),
  STFIN5      NUMERIC(15,2),
  MEDCOST     NUMERIC(15,2),
  MIDYEARBED  INTEGER,
  PGGCOST     NUMERIC(15,2),
  PIMEDHELP   INTEGER,
  PIMONEYOUT  NUMERIC(15,2),
  CONSTRAINT PK_PISTAC PRIMARY KEY (ID)
);

/* Beds of a profile by period; a new period closes the previous one. */
CREATE TABLE PLAN_KOEK (
  ID        INTEGER NOT NULL,
  LPU       SMALLINT,
  TS        SMALLINT,
  PROFIL    SMALLINT,
  KOLVO     SMALLINT,
  DET_KOLVO SMALLINT,
  DATEBEG   DATE,
  DATEEND   DATE,
  CONSTRAINT PK_PLAN_KOEK PRIMARY KEY (ID),
  /* A period never ends before it starts. */
  CONSTRAINT CHK_PLAN_KOEK_PERIOD CHECK (DATEEND IS NULL OR DATEBEG IS NULL OR DATEEND >= DATEBEG)
);

/* Monthly modernisation volumes of an institution. */
CREATE TABLE AVL_MODERN (
  ID        INTEGER NOT NULL,
  LPU       INTEGER,
  N_MONTH   SMALLINT,
  TS        SMALLINT,
  KD        INTEGER,
  COST_FF   NUMERIC(15,2),
  COST_TF   NUMERIC(15,2),
  CONSTRAINT PK_AVL_MODERN PRIMARY KEY (ID)
);

/* Row order of the institutions in the territorial-programme report. */
CREATE TABLE SORT_LPU_TPGG (
  LPU     INTEGER NOT NULL,
  ROW_NO  INTEGER,
  CONSTRAINT PK_SORT_LPU_TPGG PRIMARY KEY (LPU)
);

COMMIT;
