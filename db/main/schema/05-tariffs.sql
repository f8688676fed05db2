/* Dated tariff books: standards of care and of intensive care, their
   matching to nozologies, bed-day costs, diagnosis-related groups (KSG) and
   the other cost books. A row is valid from DATEFROM (or DBEG, DATEBEG,
   START_DATE) to DATETO; an empty end is open-ended. */

/* Standards of care. KOD is text: the old standards are seven digits, the
   later ones lettered codes of up to 16 characters, and MTL.KOD_MES is
   joined to it. Cost columns: COST + level (TOWN, RAYON, OBL) + kind (G, S,
   H) + I for intensive care + B for the budget variant. */
CREATE TABLE MES (
  ID            INTEGER NOT NULL,
  KOD           VARCHAR(20),
  NOZOLOG       VARCHAR(250),
  KURACIA       SMALLINT,
  SROK          SMALLINT,
  COSTTOWNG     NUMERIC(15,2),
  COSTTOWNS     NUMERIC(15,2),
  COSTTOWNH     NUMERIC(15,2),
  COSTRAYONG    NUMERIC(15,2),
  COSTRAYONS    NUMERIC(15,2),
  COSTRAYONH    NUMERIC(15,2),
  COSTOBLG      NUMERIC(15,2),
  COSTOBLS      NUMERIC(15,2),
  COSTOBLH      NUMERIC(15,2),
  COSTTOWNGI    NUMERIC(15,2),
  COSTTOWNSI    NUMERIC(15,2),
  COSTTOWNHI    NUMERIC(15,2),
  COSTRAYONGI   NUMERIC(15,2),
  COSTRAYONSI   NUMERIC(15,2),
  COSTRAYONHI   NUMERIC(15,2),
  COSTOBLGI     NUMERIC(15,2),
  COSTOBLSI     NUMERIC(15,2),
  COSTOBLHI     NUMERIC(15,2),
  COSTTOWNGB    NUMERIC(15,2),
  COSTTOWNSB    NUMERIC(15,2),
  COSTTOWNHB    NUMERIC(15,2),
  COSTRAYONGB   NUMERIC(15,2),
  COSTRAYONSB   NUMERIC(15,2),
  COSTRAYONHB   NUMERIC(15,2),
  COSTOBLGB     NUMERIC(15,2),
  COSTOBLSB     NUMERIC(15,2),
  COSTOBLHB     NUMERIC(15,2),
  COSTTOWNGIB   NUMERIC(15,2),
  COSTTOWNSIB   NUMERIC(15,2),
  COSTTOWNHIB   NUMERIC(15,2),
  COSTRAYONGIB  NUMERIC(15,2),
  COSTRAYONSIB  NUMERIC(15,2),
  COSTRAYONHIB  NUMERIC(15,2),
  COSTOBLGIB    NUMERIC(15,2),
  COSTOBLSIB    NUMERIC(15,2),
  COSTOBLHIB    NUMERIC(15,2),
  DATEFROM      DATE,
  DATETO        DATE,
  CONSTRAINT PK_MES PRIMARY KEY (ID)
);

/* Standards of intensive care (MTL.KOD_MES_IT, five digits). */
CREATE TABLE MES_IT (
  ID        INTEGER NOT NULL,
  KOD       INTEGER,
  KURACIA   SMALLINT,
  SROK      SMALLINT,
  DATEFROM  DATE,
  DATETO    DATE,
  CONSTRAINT PK_MES_IT PRIMARY KEY (ID)
);

/* Standards covering each nozology on the date of the last recalculation;
   rebuilt whole by the reference books. */
CREATE TABLE MES2NOZ (
  ID        INTEGER NOT NULL,
  CODE      CHAR(7),
  MES       VARCHAR(20),
  SROK      SMALLINT,
  KURACIA   SMALLINT,
  CONSTRAINT PK_MES2NOZ PRIMARY KEY (ID)
);

/* Bed-day costs by profile, age group, patient origin and kind of care.
   Cost columns: level KL_ (clinical), GOR_ (city), RA_ (district) + YR +
   kind (none rural, G city, H hospital) + I intensive + _B budget. */
CREATE TABLE KOIKI (
  ID          INTEGER NOT NULL,
  TIP_KOIKI   SMALLINT,
  VOZR        CHAR(1),
  INOGOR      CHAR(1),
  TIP_STAC    SMALLINT,
  KL_YR       NUMERIC(15,2),
  GOR_YR      NUMERIC(15,2),
  RA_YR       NUMERIC(15,2),
  KL_YRG      NUMERIC(15,2),
  GOR_YRG     NUMERIC(15,2),
  RA_YRG      NUMERIC(15,2),
  KL_YRH      NUMERIC(15,2),
  GOR_YRH     NUMERIC(15,2),
  RA_YRH      NUMERIC(15,2),
  KL_YRI      NUMERIC(15,2),
  GOR_YRI     NUMERIC(15,2),
  RA_YRI      NUMERIC(15,2),
  KL_YRGI     NUMERIC(15,2),
  GOR_YRGI    NUMERIC(15,2),
  RA_YRGI     NUMERIC(15,2),
  KL_YRHI     NUMERIC(15,2),
  GOR_YRHI    NUMERIC(15,2),
  RA_YRHI     NUMERIC(15,2),
  KL_YR_B     NUMERIC(15,2),
  GOR_YR_B    NUMERIC(15,2),
  RA_YR_B     NUMERIC(15,2),
  KL_YRG_B    NUMERIC(15,2),
  GOR_YRG_B   NUMERIC(15,2),
  RA_YRG_B    NUMERIC(15,2),
  KL_YRH_B    NUMERIC(15,2),
  GOR_YRH_B   NUMERIC(15,2),
  RA_YRH_B    NUMERIC(15,2),
  KL_YRI_B    NUMERIC(15,2),
  GOR_YRI_B   NUMERIC(15,2),
  RA_YRI_B    NUMERIC(15,2),
  KL_YRGI_B   NUMERIC(15,2),
  GOR_YRGI_B  NUMERIC(15,2),
  RA_YRGI_B   NUMERIC(15,2),
  KL_YRHI_B   NUMERIC(15,2),
  GOR_YRHI_B  NUMERIC(15,2),
  RA_YRHI_B   NUMERIC(15,2),
  DATEFROM    DATE,
  DATETO      DATE,
  CONSTRAINT PK_KOIKI PRIMARY KEY (ID)
);

/* Bed-day costs by care level from 2014; the _G columns apply to
   institutions that hospitalise (LPU.GOSP_LPU = 1). TIP_KOIKI is matched to
   PROFIL.TIP_PROF, VOZR is В or Д, TS the kind of care. */
CREATE TABLE KOIKI14 (
  ID          INTEGER NOT NULL,
  TIP_KOIKI   SMALLINT,
  VOZR        CHAR(1),
  TS          SMALLINT,
  R_UR        NUMERIC(15,2),
  S_UR        NUMERIC(15,2),
  G_UR        NUMERIC(15,2),
  K_UR        NUMERIC(15,2),
  R_UR_G      NUMERIC(15,2),
  S_UR_G      NUMERIC(15,2),
  G_UR_G      NUMERIC(15,2),
  K_UR_G      NUMERIC(15,2),
  DATEFROM    DATE,
  DATETO      DATE,
  CONSTRAINT PK_KOIKI14 PRIMARY KEY (ID)
);

/* Federal standards with the modernisation money of the federal and the
   territorial fund, and their groups. */
CREATE TABLE FMES (
  ID          INTEGER NOT NULL,
  KOD         VARCHAR(20),
  MGROUP      SMALLINT,
  FFOMS_COST  NUMERIC(15,2),
  ZIZAD_COST  NUMERIC(15,2),
  DATEFROM    DATE,
  DATETO      DATE,
  CONSTRAINT PK_FMES PRIMARY KEY (ID)
);

CREATE TABLE MESGROUP (
  ID          SMALLINT NOT NULL,
  VOZ         CHAR(1),
  GROUP_NAME  VARCHAR(150),
  CONSTRAINT PK_MESGROUP PRIMARY KEY (ID)
);

/* Diagnosis-related groups. KSG.CODE is the group's ICD-10 code list; a
   therapeutic group and its surgical twin (OPERAT = 1) share it. */
CREATE TABLE KSG (
  ID      INTEGER NOT NULL,
  CODE    VARCHAR(250),
  NAME    VARCHAR(250),
  OPERAT  SMALLINT,
  CONSTRAINT PK_KSG PRIMARY KEY (ID)
);

/* Operations (services) that place a case in a group. */
CREATE TABLE KSG_OPERAT (
  ID      INTEGER NOT NULL,
  KSG_ID  INTEGER,
  USLUG   VARCHAR(20),
  CONSTRAINT PK_KSG_OPERAT PRIMARY KEY (ID)
);

CREATE TABLE KSG_COST (
  ID        INTEGER NOT NULL,
  KSG_ID    INTEGER,
  COST      NUMERIC(15,2),
  DATEFROM  DATE,
  DATETO    DATE,
  CONSTRAINT PK_KSG_COST PRIMARY KEY (ID)
);

/* Group costs by care level: R, S, G, K (and F, federal, from 2015). TS is
   the kind of care; 5 stands for every day kind, 6 for any kind. */
CREATE TABLE KSG_COST14 (
  ID        INTEGER NOT NULL,
  KSG       INTEGER,
  KSG_ID    INTEGER,
  TS        SMALLINT,
  R_UR      NUMERIC(15,2),
  S_UR      NUMERIC(15,2),
  G_UR      NUMERIC(15,2),
  K_UR      NUMERIC(15,2),
  DATEFROM  DATE,
  DATETO    DATE,
  CONSTRAINT PK_KSG_COST14 PRIMARY KEY (ID)
);

CREATE TABLE KSG15 (
  KSG_ID  INTEGER NOT NULL,
  NAME    VARCHAR(250),
  TS      SMALLINT,
  OPLAT   SMALLINT,
  CONSTRAINT PK_KSG15 PRIMARY KEY (KSG_ID)
);

CREATE TABLE KSG15_COST (
  ID        INTEGER NOT NULL,
  KSG_ID    INTEGER,
  TS        SMALLINT,
  R_UR      NUMERIC(15,2),
  S_UR      NUMERIC(15,2),
  G_UR      NUMERIC(15,2),
  K_UR      NUMERIC(15,2),
  F_UR      NUMERIC(15,2),
  DATEBEG   DATE,
  DATEEND   DATE,
  CONSTRAINT PK_KSG15_COST PRIMARY KEY (ID)
);

CREATE TABLE KSG2016 (
  ID      INTEGER NOT NULL,
  KSG_ID  INTEGER,
  NAME    VARCHAR(250),
  TS      SMALLINT,
  OPLAT   SMALLINT,
  DBEG    DATE,
  DEND    DATE,
  CONSTRAINT PK_KSG2016 PRIMARY KEY (ID)
);

CREATE TABLE KSG16_COST (
  ID      INTEGER NOT NULL,
  KSG     INTEGER,
  TS      SMALLINT,
  R_UR    NUMERIC(15,2),
  S_UR    NUMERIC(15,2),
  G_UR    NUMERIC(15,2),
  K_UR    NUMERIC(15,2),
  F_UR    NUMERIC(15,2),
  DBEG    DATE,
  DEND    DATE,
  CONSTRAINT PK_KSG16_COST PRIMARY KEY (ID)
);

/* Services that place a sheet in a group from 2016. */
CREATE TABLE KSG16_GROUP (
  ID      INTEGER NOT NULL,
  KSG_ID  INTEGER,
  USLUG   VARCHAR(20),
  DBEG    DATE,
  DEND    DATE,
  CONSTRAINT PK_KSG16_GROUP PRIMARY KEY (ID)
);

/* Extra costs of a group by standard and diagnosis. An open END_DATE is
   stored as the zero date 30.12.1899, as the loader writes it. */
CREATE TABLE KSG_COST_2 (
  ID          INTEGER NOT NULL,
  KOD_MESS    VARCHAR(20),
  STAC_DIAGS  VARCHAR(7),
  COST        NUMERIC(15,2),
  START_DATE  DATE,
  END_DATE    DATE,
  CONSTRAINT PK_KSG_COST_2 PRIMARY KEY (ID)
);

/* Stage of a group given by a service of an operation. */
CREATE TABLE STAGE_KSG (
  ID        INTEGER NOT NULL,
  KSG       INTEGER,
  USLUG     VARCHAR(20),
  STAGE     SMALLINT,
  DATEBEG   DATE,
  DATEEND   DATE,
  CONSTRAINT PK_STAGE_KSG PRIMARY KEY (ID)
);

/* Priced services (dialysis and the like) by kind of care (TS 5: any day
   kind). */
CREATE TABLE USL_COST (
  ID        INTEGER NOT NULL,
  USLUG     VARCHAR(20),
  TS        SMALLINT,
  COST      NUMERIC(15,2),
  DBEG      DATE,
  DEND      DATE,
  CONSTRAINT PK_USL_COST PRIMARY KEY (ID)
);

/* Extra payment for compliance with a standard: rules and their groups.
   LPU, DIAG, OPER_COD and STAN_KSG are comma lists ("*" or empty: any). */
CREATE TABLE DCMES_LIST (
  DC_ID   INTEGER NOT NULL,
  NAME    VARCHAR(150),
  COST    NUMERIC(15,2),
  CONSTRAINT PK_DCMES_LIST PRIMARY KEY (DC_ID)
);

CREATE TABLE DOPCOST_MES (
  ID        INTEGER NOT NULL,
  KOD_MESS  VARCHAR(20),
  DC_ID     INTEGER,
  LPU       VARCHAR(250),
  DIAG      VARCHAR(1000),
  OPER_COD  VARCHAR(250),
  STAN_KSG  VARCHAR(20),
  DATEFROM  DATE,
  DATETO    DATE,
  CONSTRAINT PK_DOPCOST_MES PRIMARY KEY (ID)
);

/* High-tech care: methods (MTL.VMP_MET), their groups and costs. */
CREATE TABLE VMP (
  ID        INTEGER NOT NULL,
  MET_KOD   VARCHAR(20),
  GRP       SMALLINT,
  NAME      VARCHAR(250),
  COST      NUMERIC(15,2),
  DATEFROM  DATE,
  DATETO    DATE,
  CONSTRAINT PK_VMP PRIMARY KEY (ID)
);

/* Single-channel financing cost per institution and kind of care (1 round
   the clock, anything else day stay). */
CREATE TABLE ONECH_COST (
  ID        INTEGER NOT NULL,
  LPU       INTEGER,
  TIP_STAC  SMALLINT,
  COST      NUMERIC(15,2),
  DATEFROM  DATE,
  DATETO    DATE,
  CONSTRAINT PK_ONECH_COST PRIMARY KEY (ID)
);

/* Retraining tariff per institution. */
CREATE TABLE TRAINING_COST (
  ID        INTEGER NOT NULL,
  LPU       INTEGER,
  COST      NUMERIC(15,2),
  DATEFROM  DATE,
  DATETO    DATE,
  CONSTRAINT PK_TRAINING_COST PRIMARY KEY (ID)
);

/* Extra day-stay tariff. */
CREATE TABLE FEDDOP (
  ID        INTEGER NOT NULL,
  LPU       INTEGER,
  TIP_STAC  SMALLINT,
  COST      NUMERIC(15,2),
  DATEFROM  DATE,
  DATETO    DATE,
  CONSTRAINT PK_FEDDOP PRIMARY KEY (ID)
);

COMMIT;
