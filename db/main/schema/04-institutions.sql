/* Institutions (LPU), their federal codes, departments and licences.
   Nothing refers to LPU by a foreign key: the pruning command deletes every
   institution but one with a plain DELETE while registers, plans and
   licences still name them. */

CREATE TABLE LPU (
  ID                 INTEGER NOT NULL,
  NAME               VARCHAR(80),
  FNAME              VARCHAR(250),
  UROV               CHAR(1),
  LPU_GRPS           SMALLINT,
  OLD_GRPS           SMALLINT,
  LPU_SELO           SMALLINT,
  IS_STAC            SMALLINT DEFAULT 1,
  ID2                INTEGER,
  NPP                INTEGER,
  GS                 CHAR(1),
  M_NAMES            VARCHAR(100),
  C_OGRN             VARCHAR(15),
  FED_LPU            SMALLINT,
  GOSP_LPU           SMALLINT,
  IN_TRAINIG         SMALLINT,
  LINKLPU            SMALLINT,
  OWNERLPU           SMALLINT,
  RAYON              SMALLINT,
  /* population in thousands; the three counts add up to the population */
  PPLWORK            NUMERIC(15,3),
  PPLALL             NUMERIC(15,3),
  PPLNWORK           NUMERIC(15,3),
  PPLATTACH_WORK     INTEGER,
  PPLATTACH_CHILD    INTEGER,
  PPLATTACH_OLD      INTEGER,
  PPLATTACH_NWORK    INTEGER,
  PPLATTACH_SLACKER  INTEGER,
  ADR                VARCHAR(250),
  PHONE_GLV          VARCHAR(30),
  PHONE_GLB          VARCHAR(30),
  FAX                VARCHAR(30),
  EMAIL              VARCHAR(60),
  GL_VR              VARCHAR(60),
  GL_BX              VARCHAR(60),
  /* data folders of the four kinds of care */
  DIR                VARCHAR(250),
  DIRDN              VARCHAR(250),
  DIRDOM             VARCHAR(250),
  DIRDNST            VARCHAR(250),
  BANK               VARCHAR(150),
  P_C                VARCHAR(20),
  P_C_KOPP           VARCHAR(20),
  BIKBANK            VARCHAR(9),
  CONTRACTOMS        DATE,
  LPUCREATE          DATE,
  LPUDESTROY         DATE,
  LPURECEIVER        INTEGER,
  CURCMO             VARCHAR(5),
  FIN_ECH            NUMERIC(15,2),
  FIN_NWORK          NUMERIC(15,2),
  FIN_BUDGET         NUMERIC(15,2),
  /* distance from the regional capital, km */
  DISTANCE           INTEGER,
  OKATO              VARCHAR(11),
  OKOPF              VARCHAR(5),
  INN                VARCHAR(12),
  OKFC               VARCHAR(2),
  OKPO               VARCHAR(14),
  OKOHX              VARCHAR(20),
  OGPH               VARCHAR(15),
  OKOGY              VARCHAR(7),
  KPP                VARCHAR(9),
  MOD_REC_PAY        VARCHAR(250),
  MOD_BANK           VARCHAR(150),
  MOD_PC             VARCHAR(20),
  MOD_BIKBANK        VARCHAR(9),
  MOD_KBK            VARCHAR(20),
  CONSTRAINT PK_LPU PRIMARY KEY (ID)
);

/* Federal organisation code of an institution; one per institution, since
   the register joins it to every case. */
CREATE TABLE LPU_MCOD (
  LPU_ID  INTEGER NOT NULL,
  MCOD    VARCHAR(6),
  NAME    VARCHAR(250),
  CONSTRAINT PK_LPU_MCOD PRIMARY KEY (LPU_ID)
);

/* Departments of an institution (STACION.OTDELENIE, MTL.OTDELENIE name the
   department type ID_TIP) and their bed profiles. The department loader
   deletes BRANCH before BRANCHPR, so BRANCHPR has no foreign key. */
CREATE TABLE BRANCH (
  ID        INTEGER NOT NULL,
  ID_LPU    INTEGER,
  ID_TIP    SMALLINT,
  BR_NAME   VARCHAR(100),
  ACTVDATE  DATE,
  BRSQUARE  NUMERIC(15,2),
  FONDCOST  NUMERIC(15,2),
  VR_1      NUMERIC(9,2),
  VR_2      NUMERIC(9,2),
  VR_3      NUMERIC(9,2),
  VR_4      NUMERIC(9,2),
  VR_5      NUMERIC(9,2),
  MS_1      NUMERIC(9,2),
  MS_2      NUMERIC(9,2),
  MS_3      NUMERIC(9,2),
  MS_4      NUMERIC(9,2),
  MS_5      NUMERIC(9,2),
  MP_1      NUMERIC(9,2),
  MP_2      NUMERIC(9,2),
  MP_3      NUMERIC(9,2),
  PP_1      NUMERIC(9,2),
  PP_2      NUMERIC(9,2),
  PP_3      NUMERIC(9,2),
  CONSTRAINT PK_BRANCH PRIMARY KEY (ID)
);

CREATE TABLE BRANCHPR (
  ID          INTEGER NOT NULL,
  ID_LPU      INTEGER,
  ID_BRANCH   INTEGER,
  ID_PRF      SMALLINT,
  ID_PROFILE  SMALLINT,
  BED_ALL     INTEGER,
  BED_OMS     INTEGER,
  CONSTRAINT PK_BRANCHPR PRIMARY KEY (ID)
);

/* Hospital licences. VOZRAST and VOZ_B: В adults, Д children, О both;
   UROV and UR_B: Г, К, Р; MZ: 1 insurance, 2 budget, 3 both. */
CREATE TABLE PASS_LPU (
  ID        INTEGER NOT NULL,
  LPU_CODE  INTEGER,
  PROF_CODE INTEGER,
  UROV      CHAR(1),
  VOZRAST   CHAR(1),
  DATE_BEG  DATE,
  DATE_END  DATE,
  TIP_STAC  INTEGER,
  MZ        SMALLINT,
  UR_B      CHAR(1),
  VOZ_B     CHAR(1),
  OPLAT     SMALLINT,
  CONSTRAINT PK_PASS_LPU PRIMARY KEY (ID)
);

/* Polyclinic licences by speciality; KATEGOR: В, С, О. */
CREATE TABLE PASS_POL (
  ID        INTEGER NOT NULL,
  LPU_CODE  INTEGER,
  SPEZ_CODE VARCHAR(3),
  UROV      CHAR(1),
  VOZRAST   CHAR(1),
  DATE_BEG  DATE,
  DATE_END  DATE,
  KATEGOR   CHAR(1),
  MZ        SMALLINT,
  UR_B      CHAR(1),
  VOZ_B     CHAR(1),
  CONSTRAINT PK_PASS_POL PRIMARY KEY (ID)
);

COMMIT;
