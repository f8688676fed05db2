/* Reference books: profiles, diagnoses, insurers, territories, the address
   classifier, specialities and doctors, operations and services, holidays,
   drugs, veterans, pensioners and the requisites of the fund. Most are
   loaded from the fund's dBase files by the reference-book window; the
   loaders insert without a key where a trigger gives one (see
   08-generators.sql). */

/* Bed profiles for payment (MTL.PR_OMS). PROF_MES is the profile number
   written inside a standard's code. */
CREATE TABLE PROFIL (
  TIP_PROF  SMALLINT NOT NULL,
  NAME      VARCHAR(30),
  PROF_MES  SMALLINT,
  CONSTRAINT PK_PROFIL PRIMARY KEY (TIP_PROF)
);

/* Bed profiles of the sheets (MTL.PROFILE) with their payment profile. */
CREATE TABLE LST_KOIKI (
  TIP     SMALLINT NOT NULL,
  PROFIL  VARCHAR(60),
  OMS     SMALLINT,
  CONSTRAINT PK_LST_KOIKI PRIMARY KEY (TIP)
);

CREATE TABLE PROF_MES (
  TIP       SMALLINT NOT NULL,
  PROF_MES  SMALLINT,
  CONSTRAINT PK_PROF_MES PRIMARY KEY (TIP)
);

/* ICD-10 nozologies. CODE is fixed text of 7 (a trailing "+" or "*" may
   follow the code). The one-letter flags say under which financing and
   for whom a diagnosis is covered; a flag counts as set when it is neither
   empty, "0" nor "-". */
CREATE TABLE NOZOLOG (
  ID      INTEGER NOT NULL,
  CODE    CHAR(7),
  NAIM    VARCHAR(254),
  OMS     CHAR(1),
  OMS_VZ  CHAR(1),
  OMS_D   CHAR(1),
  M       CHAR(1),
  F       CHAR(1),
  BUD     CHAR(1),
  D_0     CHAR(1),
  B_VZ    CHAR(1),
  B_D     CHAR(1),
  CONSTRAINT PK_NOZOLOG PRIMARY KEY (ID)
);

/* Diagnosis groups of the morbidity analysis: MKB is a comma-separated list
   of code prefixes and ranges. */
CREATE TABLE DIAGNOZ (
  ID    INTEGER NOT NULL,
  NAME  VARCHAR(150),
  MKB   VARCHAR(2000),
  CONSTRAINT PK_DIAGNOZ PRIMARY KEY (ID)
);

/* Insurers. COMP_CODE is text like STACION.POLIS, which it is joined to: a
   numeric key would fail on a case whose POLIS is empty. */
CREATE TABLE COMPANY (
  ID        INTEGER NOT NULL,
  COMP_CODE VARCHAR(5),
  COMP_NAME VARCHAR(80),
  TERR_CODE INTEGER,
  CONSTRAINT PK_COMPANY PRIMARY KEY (ID)
);

/* Federal code of an insurer code. */
CREATE TABLE SMO (
  O_COD   VARCHAR(5) NOT NULL,
  SMOCOD  VARCHAR(5),
  CONSTRAINT PK_SMO PRIMARY KEY (O_COD)
);

CREATE TABLE TERR (
  TERR_CODE INTEGER NOT NULL,
  TERR_NAME VARCHAR(80),
  CONSTRAINT PK_TERR PRIMARY KEY (TERR_CODE)
);

/* Territories of the statutory form F-62. */
CREATE TABLE TERR_F62 (
  OKATO   VARCHAR(11) NOT NULL,
  O_TERR  VARCHAR(11),
  NAME    VARCHAR(100),
  CONSTRAINT PK_TERR_F62 PRIMARY KEY (OKATO)
);

/* Address classifier: the codes the address command copies into the
   KL_* columns of a case, found by the territory code OKATD. */
CREATE TABLE KLADR (
  ID        INTEGER NOT NULL,
  NAME      VARCHAR(60),
  C_REG     VARCHAR(2),
  C_RAYON   VARCHAR(3),
  C_GOROD   VARCHAR(3),
  C_PUNKT   VARCHAR(3),
  C_STREET  VARCHAR(4),
  OKATD     VARCHAR(11),
  G_S       SMALLINT,
  AKTUAL    SMALLINT,
  CONSTRAINT PK_KLADR PRIMARY KEY (ID)
);

/* Doctors' specialities; KOD2 is the speciality code written in
   MTL.VR_SPEC. */
CREATE TABLE SPEZ (
  KOD_ST  VARCHAR(3) NOT NULL,
  NAME_ST VARCHAR(100),
  KOD2    CHAR(9),
  CONSTRAINT PK_SPEZ PRIMARY KEY (KOD_ST)
);

/* Federal speciality classifier (MTL.PRVS). */
CREATE TABLE V004 (
  IDMSP   INTEGER NOT NULL,
  MSPNAME VARCHAR(250),
  CONSTRAINT PK_V004 PRIMARY KEY (IDMSP)
);

/* Doctors (MTL.IDDOKT). */
CREATE TABLE VRACHI (
  EMP_ID    INTEGER NOT NULL,
  SURNAME   VARCHAR(30),
  NAME      VARCHAR(30),
  PATR_NAME VARCHAR(30),
  CONSTRAINT PK_VRACHI PRIMARY KEY (EMP_ID)
);

/* Departments with validity (MTL.PODR). */
CREATE TABLE DEPARTAMENT (
  ID        INTEGER NOT NULL,
  DEP_CODE  VARCHAR(20),
  NAME      VARCHAR(150),
  FROM_DT   DATE,
  TO_DT     DATE,
  CONSTRAINT PK_DEPARTAMENT PRIMARY KEY (ID)
);

/* Operations, anaesthesia kinds and operation complications. */
CREATE TABLE LST_OPER (
  ID    INTEGER NOT NULL,
  NAME  VARCHAR(250),
  CONSTRAINT PK_LST_OPER PRIMARY KEY (ID)
);

CREATE TABLE ANEST (
  ID    INTEGER NOT NULL,
  NAME  VARCHAR(250),
  CONSTRAINT PK_ANEST PRIMARY KEY (ID)
);

CREATE TABLE COMPOPER (
  ID    INTEGER NOT NULL,
  NAME  VARCHAR(250),
  CONSTRAINT PK_COMPOPER PRIMARY KEY (ID)
);

/* Services of the operations (OPERAT.USLUG) and of the sheets for a
   service (MTLUSL.USLUG = LST_USL.KOD), dated. */
CREATE TABLE USLUG (
  ID        INTEGER NOT NULL,
  USLUG     VARCHAR(20),
  NAME      VARCHAR(250),
  COST      NUMERIC(15,2),
  STAGE     SMALLINT,
  DATE_BEG  DATE,
  DATE_END  DATE,
  CONSTRAINT PK_USLUG PRIMARY KEY (ID)
);

CREATE TABLE LST_USL (
  ID        INTEGER NOT NULL,
  KOD       VARCHAR(20),
  NAME      VARCHAR(250),
  COST      NUMERIC(15,2),
  STAGE     SMALLINT,
  DATE_BEG  DATE,
  DATE_END  DATE,
  CONSTRAINT PK_LST_USL PRIMARY KEY (ID)
);

CREATE TABLE HOLIDAY (
  HOLIDAY   DATE NOT NULL,
  HOLINAME  VARCHAR(40),
  CONSTRAINT PK_HOLIDAY PRIMARY KEY (HOLIDAY)
);

/* Per-institution exceptions to the holiday list. */
CREATE TABLE HOLIDAY_EXCEPT (
  ID          INTEGER NOT NULL,
  LPU_CODE    INTEGER,
  EXCEPT_DAY  DATE,
  DAY_TYPE    SMALLINT,
  CONSTRAINT PK_HOLIDAY_EXCEPT PRIMARY KEY (ID)
);

/* Drugs: trade names, international names, forms and dose units of the
   medicines prescribed in a sheet (LEKAR). */
CREATE TABLE SPR_LEKAR_TRN (
  ID          INTEGER NOT NULL,
  NAME_RUS    VARCHAR(200),
  NAME_LATIN  VARCHAR(200),
  INN_ID      INTEGER,
  CONSTRAINT PK_SPR_LEKAR_TRN PRIMARY KEY (ID)
);

CREATE TABLE SPR_LEKAR_MNN (
  ID        INTEGER NOT NULL,
  NAME_RUS  VARCHAR(250),
  CONSTRAINT PK_SPR_LEKAR_MNN PRIMARY KEY (ID)
);

CREATE TABLE SPR_LEKAR_FORM (
  ID          INTEGER NOT NULL,
  NAME_FULL   VARCHAR(250),
  NAME_SHORT  VARCHAR(50),
  CONSTRAINT PK_SPR_LEKAR_FORM PRIMARY KEY (ID)
);

CREATE TABLE SPR_LEKAR_MEASURE (
  ID    INTEGER NOT NULL,
  NAME  VARCHAR(30),
  CONSTRAINT PK_SPR_LEKAR_MEASURE PRIMARY KEY (ID)
);

/* Register of war veterans of 2010: M_1..M_4 hold '+' when the veteran is
   in that month's register. */
CREATE TABLE VETERAN (
  ID      INTEGER NOT NULL,
  FAMILY  VARCHAR(30),
  NAME    VARCHAR(30),
  FATHER  VARCHAR(30),
  DR      DATE,
  W       VARCHAR(10),
  SERIA   VARCHAR(10),
  NUMBER  VARCHAR(20),
  SS      VARCHAR(14),
  DS      DATE,
  ADRESS  VARCHAR(250),
  M_1     CHAR(1),
  M_2     CHAR(1),
  M_3     CHAR(1),
  M_4     CHAR(1),
  CONSTRAINT PK_VETERAN PRIMARY KEY (ID)
);

/* Non-working pensioners; SNILS holds the eleven digits alone. */
CREATE TABLE NR_PENSION (
  ID      INTEGER NOT NULL,
  SNILS   VARCHAR(14),
  FAMILY  VARCHAR(30),
  NAME    VARCHAR(30),
  FATHER  VARCHAR(30),
  DR      DATE,
  CONSTRAINT PK_NR_PENSION PRIMARY KEY (ID)
);

/* Requisites: row 1 the fund, 2, 3 and 5 the regional insurers, 4 the
   health authority. */
CREATE TABLE ZIZAD (
  ID            SMALLINT NOT NULL,
  FNAME         VARCHAR(250),
  NAME          VARCHAR(100),
  INDX          VARCHAR(6),
  ADDRESS       VARCHAR(250),
  PHONE         VARCHAR(50),
  PHONE_BUH     VARCHAR(50),
  INN           VARCHAR(12),
  KPP           VARCHAR(9),
  OKPO          VARCHAR(14),
  OKOHX         VARCHAR(20),
  DIRECTOR_FULL VARCHAR(100),
  BANK          VARCHAR(150),
  P_C           VARCHAR(20),
  BIKBANK       VARCHAR(9),
  BUHGAL_FULL   VARCHAR(100),
  CONSTRAINT PK_ZIZAD PRIMARY KEY (ID)
);

COMMIT;
