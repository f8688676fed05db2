/* Single checks that the register check procedures (check_registers.sql)
   call for one diagnosis, licence, standard or case. Each returns one row.
   Flags of the insurance checks are one-character texts, "1" error and "0"
   fine; the budget checks return integers 1 and 0.

   A nozology flag (NOZOLOG.OMS, OMS_VZ, ...) counts as set when it is
   neither empty, "0" nor "-". An age or sex restriction exists only when
   the flags name one group and not the other; a diagnosis unknown to the
   book is reported by sp_nozolog_1 / nozolog_bud_1 alone, the other checks
   pass it. */

SET TERM ^ ;

/* sp_nozolog_1: the diagnosis is not in the book of nozologies. */
CREATE PROCEDURE SP_NOZOLOG_1 (DIAG VARCHAR(7))
RETURNS (RES CHAR(1))
AS
BEGIN
  RES = IIF(EXISTS (SELECT 1 FROM NOZOLOG WHERE CODE = :DIAG), '0', '1');
  SUSPEND;
END^

/* sp_nozolog_2: the diagnosis is not paid by the compulsory insurance. */
CREATE PROCEDURE SP_NOZOLOG_2 (DIAG VARCHAR(7))
RETURNS (RES CHAR(1))
AS
BEGIN
  RES = '0';
  IF (EXISTS (SELECT 1 FROM NOZOLOG WHERE CODE = :DIAG) AND
      NOT EXISTS (SELECT 1 FROM NOZOLOG WHERE CODE = :DIAG
                     AND TRIM(COALESCE(OMS, '')) NOT IN ('', '0', '-'))) THEN
    RES = '1';
  SUSPEND;
END^

/* sp_nozolog_3: the diagnosis belongs to the other sex (POL 1 men, 2 women). */
CREATE PROCEDURE SP_NOZOLOG_3 (DIAG VARCHAR(7), POL SMALLINT)
RETURNS (RES CHAR(1))
AS
  DECLARE VARIABLE MEN BOOLEAN;
  DECLARE VARIABLE WOMEN BOOLEAN;
BEGIN
  RES = '0';
  SELECT FIRST 1 TRIM(COALESCE(M, '')) NOT IN ('', '0', '-'),
                 TRIM(COALESCE(F, '')) NOT IN ('', '0', '-')
    FROM NOZOLOG WHERE CODE = :DIAG
    INTO :MEN, :WOMEN;
  IF ((MEN AND NOT WOMEN AND POL = 2) OR (WOMEN AND NOT MEN AND POL = 1)) THEN
    RES = '1';
  SUSPEND;
END^

/* sp_nozolog_4: under the insurance the diagnosis is covered only for
   adults (OMS_VZ) or only for children (OMS_D, or D_0: under three years)
   and the patient is not of that group. */
CREATE PROCEDURE SP_NOZOLOG_4 (DIAG VARCHAR(7), VOZRAST INTEGER)
RETURNS (RES CHAR(1))
AS
  DECLARE VARIABLE ADULTS BOOLEAN;
  DECLARE VARIABLE CHILDREN BOOLEAN;
  DECLARE VARIABLE INFANTS BOOLEAN;
BEGIN
  RES = '0';
  SELECT FIRST 1 TRIM(COALESCE(OMS_VZ, '')) NOT IN ('', '0', '-'),
                 TRIM(COALESCE(OMS_D, '')) NOT IN ('', '0', '-'),
                 TRIM(COALESCE(D_0, '')) NOT IN ('', '0', '-')
    FROM NOZOLOG WHERE CODE = :DIAG
    INTO :ADULTS, :CHILDREN, :INFANTS;
  IF (VOZRAST IS NOT NULL AND (ADULTS OR CHILDREN OR INFANTS)) THEN
  BEGIN
    IF (NOT ((ADULTS AND VOZRAST >= 18) OR (CHILDREN AND VOZRAST < 18)
             OR (INFANTS AND VOZRAST < 3))) THEN
      RES = '1';
  END
  SUSPEND;
END^

/* nozolog_bud_1: the diagnosis is not in the book of nozologies. */
CREATE PROCEDURE NOZOLOG_BUD_1 (DIAG VARCHAR(7))
RETURNS (RES INTEGER)
AS
BEGIN
  RES = IIF(EXISTS (SELECT 1 FROM NOZOLOG WHERE CODE = :DIAG), 0, 1);
  SUSPEND;
END^

/* nozolog_bud_2: the diagnosis is not paid by the budget. */
CREATE PROCEDURE NOZOLOG_BUD_2 (DIAG VARCHAR(7))
RETURNS (RES INTEGER)
AS
BEGIN
  RES = 0;
  IF (EXISTS (SELECT 1 FROM NOZOLOG WHERE CODE = :DIAG) AND
      NOT EXISTS (SELECT 1 FROM NOZOLOG WHERE CODE = :DIAG
                     AND TRIM(COALESCE(BUD, '')) NOT IN ('', '0', '-'))) THEN
    RES = 1;
  SUSPEND;
END^

/* nozolog_bud_3: under the budget the diagnosis is covered only for adults
   (B_VZ) or only for children (B_D) and the patient is not of that group. */
CREATE PROCEDURE NOZOLOG_BUD_3 (DIAG VARCHAR(7), VOZRAST INTEGER)
RETURNS (RES INTEGER)
AS
  DECLARE VARIABLE ADULTS BOOLEAN;
  DECLARE VARIABLE CHILDREN BOOLEAN;
BEGIN
  RES = 0;
  SELECT FIRST 1 TRIM(COALESCE(B_VZ, '')) NOT IN ('', '0', '-'),
                 TRIM(COALESCE(B_D, '')) NOT IN ('', '0', '-')
    FROM NOZOLOG WHERE CODE = :DIAG
    INTO :ADULTS, :CHILDREN;
  IF (VOZRAST IS NOT NULL AND (ADULTS OR CHILDREN)) THEN
  BEGIN
    IF (NOT ((ADULTS AND VOZRAST >= 18) OR (CHILDREN AND VOZRAST < 18))) THEN
      RES = 1;
  END
  SUSPEND;
END^

/* prov_lic: "0" when a hospital licence (PASS_LPU) of the institution
   covers the kind of care, the payment profile and the age group ("В"
   adults, "Д" children; a licence for "О" covers both) for the whole stage
   from DBEG to DEND, "1" otherwise. MODE 1 checks the insurance scope
   (MZ 1 or 3, age VOZRAST), MODE 2 the budget scope (MZ 2 or 3, age
   VOZ_B). */
CREATE PROCEDURE PROV_LIC (
  LPU       INTEGER,
  TIP_STAC  INTEGER,
  VOZ       CHAR(1),
  PROFIL    INTEGER,
  DBEG      DATE,
  DEND      DATE,
  MODE      SMALLINT)
RETURNS (RES CHAR(1))
AS
BEGIN
  IF (MODE IS NULL OR MODE NOT IN (1, 2)) THEN
    EXCEPTION E_BAD_ARGUMENT 'PROV_LIC: неизвестный режим ' || COALESCE(MODE, 'NULL') ||
      ' (1 - ОМС, 2 - бюджет)';
  RES = '1';
  IF (EXISTS (SELECT 1 FROM PASS_LPU P
               WHERE P.LPU_CODE = :LPU AND P.TIP_STAC = :TIP_STAC AND P.PROF_CODE = :PROFIL
                 AND P.DATE_BEG <= :DBEG AND (P.DATE_END >= :DEND OR P.DATE_END IS NULL)
                 AND ((:MODE = 1 AND P.MZ IN (1, 3) AND P.VOZRAST IN (:VOZ, 'О'))
                   OR (:MODE = 2 AND P.MZ IN (2, 3) AND P.VOZ_B IN (:VOZ, 'О'))))) THEN
    RES = '0';
  SUSPEND;
END^

/* sp_prov_mes_it: the normative days of a standard of intensive care (its
   latest row); empty when the code is unknown. */
CREATE PROCEDURE SP_PROV_MES_IT (KOD INTEGER)
RETURNS (SROK INTEGER)
AS
BEGIN
  SROK = NULL;
  SELECT FIRST 1 SROK FROM MES_IT WHERE KOD = :KOD
   ORDER BY DATEFROM DESC
    INTO :SROK;
  SUSPEND;
END^

/* sp_proverki_mes / sp_proverki_mes_b: what the standard KOD_MES valid on
   DEND says, for the acceptance program to compare with the sheet: its list
   of covered diagnoses, its age group and whether it is priced at the city
   (UR_G), district (UR_R) and regional (UR_K) level, "1" or "0", under the
   insurance or under the budget. The age group is written in the code:
   "В" adults, "Д" children (the fourth digit 1 of a seven-digit code, the
   tenth character 1 or 3 of a lettered code). The standard is found by code
   and date alone; the other arguments complete the callers' signature. All
   results are empty when no standard is valid. */
CREATE PROCEDURE SP_PROVERKI_MES (
  KOD_MES   VARCHAR(20),
  DIAG      VARCHAR(7),
  VOZRAST   INTEGER,
  DEND      DATE,
  LPU       INTEGER,
  TIP_STAC  INTEGER,
  PROFIL    INTEGER)
RETURNS (
  NOZOLOG VARCHAR(250),
  VOZ     CHAR(1),
  UR_G    CHAR(1),
  UR_R    CHAR(1),
  UR_K    CHAR(1))
AS
  DECLARE VARIABLE CODE VARCHAR(20);
BEGIN
  CODE = TRIM(KOD_MES);
  FOR SELECT FIRST 1 M.NOZOLOG,
             IIF(COALESCE(M.COSTTOWNG, 0) + COALESCE(M.COSTTOWNS, 0) + COALESCE(M.COSTTOWNH, 0) > 0, '1', '0'),
             IIF(COALESCE(M.COSTRAYONG, 0) + COALESCE(M.COSTRAYONS, 0) + COALESCE(M.COSTRAYONH, 0) > 0, '1', '0'),
             IIF(COALESCE(M.COSTOBLG, 0) + COALESCE(M.COSTOBLS, 0) + COALESCE(M.COSTOBLH, 0) > 0, '1', '0')
        FROM MES M
       WHERE M.KOD = :CODE AND M.DATEFROM <= :DEND
         AND (M.DATETO >= :DEND OR M.DATETO IS NULL)
       ORDER BY M.DATEFROM DESC
        INTO :NOZOLOG, :UR_G, :UR_R, :UR_K
  DO
  BEGIN
    IF (CHAR_LENGTH(CODE) >= 16) THEN
      VOZ = IIF(SUBSTRING(CODE FROM 10 FOR 1) IN ('1', '3'), 'В', 'Д');
    ELSE
      VOZ = IIF(SUBSTRING(CODE FROM 4 FOR 1) = '1', 'В', 'Д');
  END
  SUSPEND;
END^

CREATE PROCEDURE SP_PROVERKI_MES_B (
  KOD_MES   VARCHAR(20),
  DIAG      VARCHAR(7),
  VOZRAST   INTEGER,
  DEND      DATE,
  LPU       INTEGER,
  TIP_STAC  INTEGER,
  PROFIL    INTEGER)
RETURNS (
  NOZOLOG VARCHAR(250),
  VOZ     CHAR(1),
  UR_G    CHAR(1),
  UR_R    CHAR(1),
  UR_K    CHAR(1))
AS
  DECLARE VARIABLE CODE VARCHAR(20);
BEGIN
  CODE = TRIM(KOD_MES);
  FOR SELECT FIRST 1 M.NOZOLOG,
             IIF(COALESCE(M.COSTTOWNGB, 0) + COALESCE(M.COSTTOWNSB, 0) + COALESCE(M.COSTTOWNHB, 0) > 0, '1', '0'),
             IIF(COALESCE(M.COSTRAYONGB, 0) + COALESCE(M.COSTRAYONSB, 0) + COALESCE(M.COSTRAYONHB, 0) > 0, '1', '0'),
             IIF(COALESCE(M.COSTOBLGB, 0) + COALESCE(M.COSTOBLSB, 0) + COALESCE(M.COSTOBLHB, 0) > 0, '1', '0')
        FROM MES M
       WHERE M.KOD = :CODE AND M.DATEFROM <= :DEND
         AND (M.DATETO >= :DEND OR M.DATETO IS NULL)
       ORDER BY M.DATEFROM DESC
        INTO :NOZOLOG, :UR_G, :UR_R, :UR_K
  DO
  BEGIN
    IF (CHAR_LENGTH(CODE) >= 16) THEN
      VOZ = IIF(SUBSTRING(CODE FROM 10 FOR 1) IN ('1', '3'), 'В', 'Д');
    ELSE
      VOZ = IIF(SUBSTRING(CODE FROM 4 FOR 1) = '1', 'В', 'Д');
  END
  SUSPEND;
END^

/* check_parents: the representative of case ID_ILL (PARENTS), for a child
   treated on the representative's policy. 1 marks a gap:
   P0 no representative; P1 surname, P2 first name, P3 date of birth, P4 sex
   (1 or 2), P5 policy number, P6 identity document (series or number),
   P7 address missing. Without a representative only P0 is set. */
CREATE PROCEDURE CHECK_PARENTS (ID_ILL INTEGER)
RETURNS (
  P0 INTEGER, P1 INTEGER, P2 INTEGER, P3 INTEGER,
  P4 INTEGER, P5 INTEGER, P6 INTEGER, P7 INTEGER)
AS
BEGIN
  P0 = 1; P1 = 0; P2 = 0; P3 = 0; P4 = 0; P5 = 0; P6 = 0; P7 = 0;
  FOR SELECT FIRST 1 0,
             IIF(TRIM(COALESCE(FAMILY, '')) = '', 1, 0),
             IIF(TRIM(COALESCE(NAME, '')) = '', 1, 0),
             IIF(DR IS NULL, 1, 0),
             IIF(COALESCE(POL, 0) IN (1, 2), 0, 1),
             IIF(TRIM(COALESCE(NUMBER, '')) = '', 1, 0),
             IIF(TRIM(COALESCE(DOC_S, '')) = '' AND TRIM(COALESCE(DOC_N, '')) = '', 1, 0),
             IIF(TRIM(COALESCE(ADR, '')) = '', 1, 0)
        FROM PARENTS WHERE ID_ILL = :ID_ILL
       ORDER BY ID
        INTO :P0, :P1, :P2, :P3, :P4, :P5, :P6, :P7
  DO
    P0 = 0;
  SUSPEND;
END^

SET TERM ; ^

COMMIT;
