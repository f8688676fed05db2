/* Registers of treated cases, as the acceptance program loads them: one
   REPORTS row per register, one STACION row per hospital stay, one MTL row
   per medical-technological sheet (stage of a stay), and the rows that hang
   off a case or a sheet. The program never inserts here; it sets statuses,
   invoice data, selection marks, expertise codes and sanction sums, and
   deletes whole registers through SP_DELETEFROMREESTR, which removes the
   children before their parents, so the foreign keys below hold. */

/* A register: the monthly report of one institution for one kind of care,
   payment source and patient origin ("0" local, anything else
   out-of-region). Accepted when SEE1 = 1 and SEE2 = 1. */
CREATE TABLE REPORTS (
  REPN      INTEGER NOT NULL,
  LPU       INTEGER,
  TIP_STAC  INTEGER,
  OPLAT     SMALLINT,
  INOGOR    CHAR(1),
  DATE_BEG  DATE,
  DATE_END  DATE,
  DATE_PR   DATE,
  SUM_SF    NUMERIC(15,2),
  SUM_DBF   NUMERIC(15,2),
  SUMM      NUMERIC(15,2),
  SUMM_FF   NUMERIC(15,2),
  SUMM_TF   NUMERIC(15,2),
  SEE1      SMALLINT DEFAULT 0,
  SEE2      SMALLINT DEFAULT 0,
  SEE3      SMALLINT DEFAULT 0,
  DATE_PRIN DATE,
  WHO_PRIN  CHAR(100),
  FILE_OSH  VARCHAR(250),
  N_ST      VARCHAR(30),
  D_ST      DATE,
  N_ST_TF   VARCHAR(30),
  N_ST_FF   VARCHAR(30),
  CONSTRAINT PK_REPORTS PRIMARY KEY (REPN)
);

/* A treated case (one hospital stay) with its statistical card.
   Diagnosis codes are ICD-10 codes of up to 7 characters. */
CREATE TABLE STACION (
  ID_ILL        INTEGER NOT NULL,
  REPN          INTEGER NOT NULL,
  IDCASE        INTEGER,
  NUM_KARTA     INTEGER,
  NOMIB         VARCHAR(50),
  FAMILY        VARCHAR(30),
  NAME          VARCHAR(20),
  FATHER        VARCHAR(30),
  /* first letter of the first name and year of birth: identity keys of
     the hospitalisation-frequency analysis */
  NAMEF         COMPUTED BY (SUBSTRING(NAME FROM 1 FOR 1)),
  DR            DATE,
  DRYEAR        COMPUTED BY (EXTRACT(YEAR FROM DR)),
  /* attending doctor, short name */
  FIO           VARCHAR(30),
  POL           SMALLINT,
  VOZRAST       INTEGER,
  VOZRASTM      INTEGER,
  SERIA         VARCHAR(9),
  NUMBER        VARCHAR(16),
  POLIS         VARCHAR(5),
  POL_OBL       VARCHAR(4),
  /* attachment code of the patient (LPU_MCOD.MCOD of the institution the
     patient is attached to) */
  MCOD          VARCHAR(6),
  DOKUMENT      SMALLINT,
  D_SERIA       VARCHAR(10),
  D_NOMBER      VARCHAR(10),
  RESP          VARCHAR(30),
  OBL           SMALLINT,
  RAION         VARCHAR(25),
  PUNCT         VARCHAR(30),
  STRIT         VARCHAR(30),
  HOUSE         VARCHAR(4),
  COURP         VARCHAR(2),
  FLAT          VARCHAR(4),
  G_S           SMALLINT,
  KL_REG        VARCHAR(2),
  KL_RAY        VARCHAR(3),
  KL_G          VARCHAR(3),
  KL_PUNKT      VARCHAR(3),
  KL_STREET     VARCHAR(4),
  OKATOG        VARCHAR(11),
  /* address and document data of out-of-region patients */
  F_STREET      INTEGER,
  F_NPUNKT      INTEGER,
  F_STATUS      SMALLINT,
  F_OKSM        VARCHAR(3),
  F_DOCS        SMALLINT,
  SOCIUM        VARCHAR(2),
  KATEGOR       SMALLINT,
  PENSION       SMALLINT,
  VOV           SMALLINT,
  OTDELENIE     SMALLINT,
  IN_STAC       DATE,
  OUT_STAC      DATE,
  IN_STAC_T     CHAR(5),
  OUT_STAC_T    CHAR(5),
  NAPR_DIAG     VARCHAR(7),
  STAC_DIAGS    VARCHAR(7),
  ACCOMP1       VARCHAR(7),
  ACCOMP2       VARCHAR(7),
  ACCOMP3       VARCHAR(7),
  ACCOMP_L1     SMALLINT,
  ACCOMP_L2     SMALLINT,
  ACCOMP_L3     SMALLINT,
  COMP1         VARCHAR(7),
  COMP2         VARCHAR(7),
  COMP3         VARCHAR(7),
  KOD_MESS      VARCHAR(20),
  NAPRAVLEN     SMALLINT,
  TRAVMA        SMALLINT,
  EMERGENCY     SMALLINT,
  INTOXICAT     SMALLINT,
  FIRST         SMALLINT,
  PROF_DIAG     VARCHAR(7),
  RW_RESULT     SMALLINT,
  AIDS_RESULT   SMALLINT,
  DISE_TIME     SMALLINT,
  DZ            DATE,
  BL1_START     DATE,
  BL1_END       DATE,
  BL1_FIRST     SMALLINT,
  BL1_POL       SMALLINT,
  BL1_VOZR      SMALLINT,
  BL1_POVOD     SMALLINT,
  /* a case ended by death: SRES_LECHEN = 6 or SISHOD_LECE = 9 */
  SRES_LECHEN   SMALLINT,
  SISHOD_LECE   SMALLINT,
  /* number of sheets; the sheet with NOM_MTL = MTLCNT is the last */
  MTLCNT        INTEGER,
  KDMTL         INTEGER,
  KDF           INTEGER,
  OCNCOSTMTL    NUMERIC(15,2),
  COPALLCOSTMTL NUMERIC(15,2),
  MTLCOSTMTL    NUMERIC(15,2),
  DOPFOND       SMALLINT,
  PR_NOV        SMALLINT,
  /* selection mark: 10, 20, 21, 30, 40; only ever raised */
  VASEXP        SMALLINT,
  /* expertise code "1".."6": 4 for МЭК + 1 for МЭЭ + 2 for ЭКМП, at most 6 */
  EXPERT        CHAR(1),
  EKMP          CHAR(1),
  /* sanction sums of each kind; null when the case has none */
  SUM_MEK       NUMERIC(15,2),
  SUM_MEE       NUMERIC(15,2),
  SUM_EKMP      NUMERIC(15,2),
  SMO_MEE       NUMERIC(15,2),
  SMO_EKMP      NUMERIC(15,2),
  /* weekday of discharge, 0 = Sunday */
  WEEK_DAY      COMPUTED BY (EXTRACT(WEEKDAY FROM OUT_STAC)),
  CONSTRAINT PK_STACION PRIMARY KEY (ID_ILL),
  CONSTRAINT FK_STACION_REPORTS FOREIGN KEY (REPN) REFERENCES REPORTS (REPN)
);

/* A medical-technological sheet: one stage of a case, with its own payment
   source. A register line is a sheet whose OPLAT equals the register's. */
CREATE TABLE MTL (
  ID              INTEGER NOT NULL,
  ID_ILL          INTEGER NOT NULL,
  REPN            INTEGER,
  NOM_MTL         SMALLINT,
  VIDMTL          SMALLINT DEFAULT 0,
  OPLAT           SMALLINT,
  PROFILE         SMALLINT,
  PR_OMS          SMALLINT,
  PR_FED          SMALLINT,
  OTDELENIE       SMALLINT,
  PODR            VARCHAR(20),
  STAC_DIAG       VARCHAR(7),
  ACCOMP1         VARCHAR(7),
  ACCOMP2         VARCHAR(7),
  ACCOMP3         VARCHAR(7),
  ACCOMP_L1       SMALLINT,
  ACCOMP_L2       SMALLINT,
  ACCOMP_L3       SMALLINT,
  MES_ACC1        VARCHAR(20),
  MES_ACC2        VARCHAR(20),
  MES_ACC3        VARCHAR(20),
  COMP1           VARCHAR(7),
  COMP2           VARCHAR(7),
  COMP3           VARCHAR(7),
  DREANIM         VARCHAR(7),
  REANIM          INTEGER,
  /* standard of care: seven digits, or a lettered code of 16 characters */
  KOD_MES         VARCHAR(20),
  KOD_MES_IT      INTEGER,
  KSG_ID          INTEGER,
  /* method of high-tech care (VMP.MET_KOD) */
  VMP_MET         VARCHAR(20),
  /* care level of the cost: 1 Р, 2 С, 3 Г, 4 К, 5 Ф */
  UR_COST         SMALLINT,
  URMES           SMALLINT,
  STAN_OBSL       SMALLINT,
  STAN_LECEN      SMALLINT,
  KASH_MES        SMALLINT,
  RES_LECHEN      SMALLINT,
  ISHOD_LECE      SMALLINT,
  KURACIA         SMALLINT,
  EXTREN          SMALLINT,
  /* intensive-care days (a 0/1 flag before August 2004) */
  INTENSIV        SMALLINT,
  INTERRUPT       SMALLINT,
  STARTD          DATE,
  FINISH          DATE,
  KD              INTEGER,
  KDOMS           INTEGER,
  KDMES           INTEGER,
  KDSVMES         INTEGER,
  KDNOT           INTEGER,
  KDFMTL          INTEGER,
  KDGUZO          INTEGER,
  MOD_KD          INTEGER,
  APPEND          SMALLINT,
  APP_KD          SMALLINT,
  VR_SPEC         CHAR(9),
  VR_FIO          VARCHAR(20),
  IDDOKT          INTEGER,
  PRVS            INTEGER,
  OCNCOST         NUMERIC(15,2),
  COP1COST        NUMERIC(15,2),
  COP2COST        NUMERIC(15,2),
  COP3COST        NUMERIC(15,2),
  OCNCOSTPOMES    NUMERIC(15,2),
  OCNCOSTSVMES    NUMERIC(15,2),
  COSTINTENSIV    NUMERIC(15,2),
  COST_TRP        NUMERIC(15,2),
  MOD_FFOMS_COST  NUMERIC(15,2),
  MOD_ZIZAD_COST  NUMERIC(15,2),
  MOD_TRAIN_COST  NUMERIC(15,2),
  ONECH_COST      NUMERIC(15,2),
  DOPCOST         NUMERIC(15,2),
  DETECT          VARCHAR(100),
  CONSTRAINT PK_MTL PRIMARY KEY (ID),
  CONSTRAINT FK_MTL_STACION FOREIGN KEY (ID_ILL) REFERENCES STACION (ID_ILL)
);

/* Services of a sheet for a service (VIDMTL = 1). */
CREATE TABLE MTLUSL (
  ID        INTEGER NOT NULL,
  ID_ILL    INTEGER NOT NULL,
  REPN      INTEGER,
  NOM_MTL   SMALLINT,
  USLUG     VARCHAR(20),
  KOLVO     INTEGER,
  STAGE     SMALLINT,
  DOKAZ     DATE,
  CONSTRAINT PK_MTLUSL PRIMARY KEY (ID),
  CONSTRAINT FK_MTLUSL_STACION FOREIGN KEY (ID_ILL) REFERENCES STACION (ID_ILL)
);

/* Operations of a case; an operation counts when USLUG is not empty. */
CREATE TABLE OPERAT (
  ID          INTEGER NOT NULL,
  ID_ILL      INTEGER NOT NULL,
  REPN        INTEGER,
  NOM_MTL     SMALLINT,
  OPER        INTEGER,
  ANAESTHES   INTEGER,
  USLUG       VARCHAR(20),
  DATE_OPER   DATE,
  TIME_OPER   CHAR(5),
  FIO         VARCHAR(30),
  COST        NUMERIC(15,2),
  APP_ENDOK   SMALLINT,
  APP_KRIOG   SMALLINT,
  APP_LASER   SMALLINT,
  CONSTRAINT PK_OPERAT PRIMARY KEY (ID),
  CONSTRAINT FK_OPERAT_STACION FOREIGN KEY (ID_ILL) REFERENCES STACION (ID_ILL)
);

/* Therapeutic leave inside a stage. */
CREATE TABLE OTPUSK (
  ID        INTEGER NOT NULL,
  ID_ILL    INTEGER NOT NULL,
  NOM_MTL   SMALLINT,
  NACH      DATE,
  KON       DATE,
  CONSTRAINT PK_OTPUSK PRIMARY KEY (ID),
  CONSTRAINT FK_OTPUSK_STACION FOREIGN KEY (ID_ILL) REFERENCES STACION (ID_ILL)
);

/* Further diagnoses of a sheet; STATUS 22 marks a complication. */
CREATE TABLE DIAGS (
  ID        INTEGER NOT NULL,
  MTL_ID    INTEGER NOT NULL,
  NUM       SMALLINT,
  DIAG      VARCHAR(7),
  STATUS    SMALLINT,
  MES       VARCHAR(20),
  VR_ACTION SMALLINT,
  CONSTRAINT PK_DIAGS PRIMARY KEY (ID),
  CONSTRAINT FK_DIAGS_MTL FOREIGN KEY (MTL_ID) REFERENCES MTL (ID)
);

/* Medicines prescribed in a sheet. */
CREATE TABLE LEKAR (
  ID        INTEGER NOT NULL,
  MTL_ID    INTEGER NOT NULL,
  TNN       INTEGER,
  MNN       INTEGER,
  FORMA     INTEGER,
  DOZ_VAL   NUMERIC(15,3),
  DOZ_ED    INTEGER,
  KOL_VAL   NUMERIC(15,3),
  KOL_ED    INTEGER,
  DBEG      DATE,
  DEND      DATE,
  CONSTRAINT PK_LEKAR PRIMARY KEY (ID),
  CONSTRAINT FK_LEKAR_MTL FOREIGN KEY (MTL_ID) REFERENCES MTL (ID)
);

/* The representative of a child patient treated on the representative's
   policy. */
CREATE TABLE PARENTS (
  ID        INTEGER NOT NULL,
  ID_ILL    INTEGER NOT NULL,
  REPN      INTEGER,
  FAMILY    VARCHAR(30),
  NAME      VARCHAR(20),
  FATHER    VARCHAR(30),
  DR        DATE,
  POL       SMALLINT,
  SERIA     VARCHAR(9),
  NUMBER    VARCHAR(16),
  POLIS     VARCHAR(5),
  POL_OBL   VARCHAR(4),
  DOC_S     CHAR(10),
  DOC_N     CHAR(10),
  ADR       VARCHAR(250),
  OBL       CHAR(4),
  CONSTRAINT PK_PARENTS PRIMARY KEY (ID),
  CONSTRAINT FK_PARENTS_STACION FOREIGN KEY (ID_ILL) REFERENCES STACION (ID_ILL)
);

COMMIT;
