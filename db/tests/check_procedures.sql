/* The register check procedures on a small fixture: sheets numbered 1, 3,
   4 stored out of order, a leave outside its sheet read before one inside
   it, a budget leave that starts before its sheet, a register of sheets
   for a service. Runs on a fresh year database (db/tests/run); a failed
   check raises E_TEST_FAILED and stops the script. */

SET BAIL ON;

CREATE EXCEPTION E_TEST_FAILED 'check failed';
COMMIT;

INSERT INTO LPU (ID, NAME, UROV) VALUES (1, 'Городская больница', 'Г');
INSERT INTO LST_KOIKI (TIP, PROFIL, OMS) VALUES (5, 'терапия', 5);
INSERT INTO COMPANY (COMP_CODE, COMP_NAME, TERR_CODE) VALUES ('2778', 'Страховая', 1137);
INSERT INTO NOZOLOG (CODE, NAIM, OMS, OMS_VZ, OMS_D, BUD, B_VZ, B_D)
  VALUES ('I10', 'Гипертензия', '+', '+', '+', '+', '+', '+');
INSERT INTO PASS_LPU (LPU_CODE, PROF_CODE, VOZRAST, VOZ_B, DATE_BEG, DATE_END, TIP_STAC, MZ)
  VALUES (1, 5, 'О', 'О', '01.01.2017', '31.12.2017', 1, 3);

/* Register 200 (insurance): case 2000 with sheets 1, 3, 4 chained day to
   day, stored in the order 4, 1, 3; case 2001 with sheets 1, 2 and a day's
   gap between them. */
INSERT INTO REPORTS (REPN, LPU, TIP_STAC, OPLAT, INOGOR, DATE_BEG, DATE_END, SEE1, SEE2)
  VALUES (200, 1, 1, 1, '0', '01.01.2017', '31.01.2017', 1, 1);
INSERT INTO STACION (ID_ILL, REPN, NUM_KARTA, NOMIB, FAMILY, NAME, POL, DR, VOZRAST, NUMBER,
                     POLIS, POL_OBL, DOKUMENT, IN_STAC, OUT_STAC, STAC_DIAGS, SRES_LECHEN,
                     SISHOD_LECE, MTLCNT)
  VALUES (2000, 200, 1, 'ИБ-1', 'Петров', 'Пётр', 1, '01.02.1950', 66, '1111',
          '2778', '1137', 14, '05.01.2017', '20.01.2017', 'I10', 2, 1, 4);
INSERT INTO STACION (ID_ILL, REPN, NUM_KARTA, NOMIB, FAMILY, NAME, POL, DR, VOZRAST, NUMBER,
                     POLIS, POL_OBL, DOKUMENT, IN_STAC, OUT_STAC, STAC_DIAGS, SRES_LECHEN,
                     SISHOD_LECE, MTLCNT)
  VALUES (2001, 200, 2, 'ИБ-2', 'Сидоров', 'Олег', 1, '01.02.1960', 56, '2222',
          '2778', '1137', 14, '05.01.2017', '20.01.2017', 'I10', 2, 1, 2);
INSERT INTO MTL (ID, ID_ILL, REPN, NOM_MTL, VIDMTL, OPLAT, PROFILE, PR_OMS, STAC_DIAG,
                 STAN_OBSL, STAN_LECEN, KASH_MES, RES_LECHEN, ISHOD_LECE, KURACIA, EXTREN,
                 INTENSIV, INTERRUPT, STARTD, FINISH)
  VALUES (7004, 2000, 200, 4, 0, 1, 5, 5, 'I10', 1, 1, 1, 2, 1, 1, 0, 0, 1,
          '15.01.2017', '20.01.2017');
INSERT INTO MTL (ID, ID_ILL, REPN, NOM_MTL, VIDMTL, OPLAT, PROFILE, PR_OMS, STAC_DIAG,
                 STAN_OBSL, STAN_LECEN, KASH_MES, RES_LECHEN, ISHOD_LECE, KURACIA, EXTREN,
                 INTENSIV, INTERRUPT, STARTD, FINISH)
  VALUES (7001, 2000, 200, 1, 0, 1, 5, 5, 'I10', 1, 1, 1, 3, 3, 1, 0, 0, 0,
          '05.01.2017', '10.01.2017');
INSERT INTO MTL (ID, ID_ILL, REPN, NOM_MTL, VIDMTL, OPLAT, PROFILE, PR_OMS, STAC_DIAG,
                 STAN_OBSL, STAN_LECEN, KASH_MES, RES_LECHEN, ISHOD_LECE, KURACIA, EXTREN,
                 INTENSIV, INTERRUPT, STARTD, FINISH)
  VALUES (7003, 2000, 200, 3, 0, 1, 5, 5, 'I10', 1, 1, 1, 3, 3, 1, 0, 0, 0,
          '10.01.2017', '15.01.2017');
INSERT INTO MTL (ID, ID_ILL, REPN, NOM_MTL, VIDMTL, OPLAT, PROFILE, PR_OMS, STAC_DIAG,
                 RES_LECHEN, ISHOD_LECE, STARTD, FINISH)
  VALUES (7011, 2001, 200, 1, 0, 1, 5, 5, 'I10', 3, 3, '05.01.2017', '10.01.2017');
INSERT INTO MTL (ID, ID_ILL, REPN, NOM_MTL, VIDMTL, OPLAT, PROFILE, PR_OMS, STAC_DIAG,
                 RES_LECHEN, ISHOD_LECE, STARTD, FINISH)
  VALUES (7012, 2001, 200, 2, 0, 1, 5, 5, 'I10', 2, 1, '11.01.2017', '20.01.2017');

/* Leaves of sheet 3 of case 2000: the one outside the sheet is read first;
   a leave of case 2001 without a sheet number and without an end. */
INSERT INTO OTPUSK (ID, ID_ILL, NOM_MTL, NACH, KON) VALUES (1, 2000, 3, '08.01.2017', '09.01.2017');
INSERT INTO OTPUSK (ID, ID_ILL, NOM_MTL, NACH, KON) VALUES (2, 2000, 3, '11.01.2017', '12.01.2017');
INSERT INTO OTPUSK (ID, ID_ILL, NOM_MTL, NACH, KON) VALUES (3, 2001, NULL, '06.01.2017', NULL);

/* Register 201 (budget): case 2100 without a card number, whose leave starts
   before its only sheet. */
INSERT INTO REPORTS (REPN, LPU, TIP_STAC, OPLAT, INOGOR, DATE_BEG, DATE_END, SEE1, SEE2)
  VALUES (201, 1, 1, 2, '0', '01.01.2017', '31.01.2017', 1, 1);
INSERT INTO STACION (ID_ILL, REPN, NOMIB, FAMILY, NAME, POL, DR, VOZRAST, NUMBER, POLIS,
                     POL_OBL, DOKUMENT, IN_STAC, OUT_STAC, SRES_LECHEN, SISHOD_LECE, MTLCNT)
  VALUES (2100, 201, 'ИБ-3', 'Орлов', 'Иван', 1, '01.02.1970', 46, '3333', '2778',
          '1137', 14, '07.01.2017', '12.01.2017', 2, 1, 1);
INSERT INTO MTL (ID, ID_ILL, REPN, NOM_MTL, VIDMTL, OPLAT, PROFILE, PR_OMS, STAC_DIAG,
                 STAN_OBSL, STAN_LECEN, KASH_MES, RES_LECHEN, ISHOD_LECE, KURACIA, EXTREN,
                 INTENSIV, INTERRUPT, STARTD, FINISH)
  VALUES (7101, 2100, 201, 1, 0, 2, 5, 5, 'I10', 1, 1, 1, 2, 1, 1, 0, 0, 1,
          '07.01.2017', '12.01.2017');
INSERT INTO OTPUSK (ID, ID_ILL, NOM_MTL, NACH, KON) VALUES (4, 2100, 1, '06.01.2017', '08.01.2017');

/* Register 202: case 2200 with two sheets for a service and nothing else
   filled in. */
INSERT INTO REPORTS (REPN, LPU, TIP_STAC, OPLAT, INOGOR, DATE_BEG, DATE_END, SEE1, SEE2)
  VALUES (202, 1, 1, 1, '0', '01.01.2017', '31.01.2017', 1, 1);
INSERT INTO STACION (ID_ILL, REPN) VALUES (2200, 202);
INSERT INTO MTL (ID, ID_ILL, REPN, NOM_MTL, VIDMTL, OPLAT) VALUES (7201, 2200, 202, 1, 1, 1);
INSERT INTO MTL (ID, ID_ILL, REPN, NOM_MTL, VIDMTL, OPLAT) VALUES (7202, 2200, 202, 0, 1, 1);

/* Registers 203 and 204: patients of other regions under the origin codes
   1 and 2, each a case without an address of its region. */
INSERT INTO REPORTS (REPN, LPU, TIP_STAC, OPLAT, INOGOR, DATE_BEG, DATE_END, SEE1, SEE2)
  VALUES (203, 1, 1, 1, '1', '01.01.2017', '31.01.2017', 1, 1);
INSERT INTO REPORTS (REPN, LPU, TIP_STAC, OPLAT, INOGOR, DATE_BEG, DATE_END, SEE1, SEE2)
  VALUES (204, 1, 1, 1, '2', '01.01.2017', '31.01.2017', 1, 1);
INSERT INTO STACION (ID_ILL, REPN, NOMIB, FAMILY, NAME, POL, DR, VOZRAST, NUMBER, POLIS,
                     POL_OBL, DOKUMENT, IN_STAC, OUT_STAC, SRES_LECHEN, SISHOD_LECE, MTLCNT)
  VALUES (2300, 203, 'ИБ-4', 'Гостев', 'Иван', 1, '01.02.1970', 46, '4444', '9999',
          '4500', 14, '07.01.2017', '12.01.2017', 2, 1, 1);
INSERT INTO STACION (ID_ILL, REPN, NOMIB, FAMILY, NAME, POL, DR, VOZRAST, NUMBER, POLIS,
                     POL_OBL, DOKUMENT, IN_STAC, OUT_STAC, SRES_LECHEN, SISHOD_LECE, MTLCNT)
  VALUES (2400, 204, 'ИБ-5', 'Приезжев', 'Иван', 1, '01.02.1970', 46, '5555', '9999',
          '4500', 14, '07.01.2017', '12.01.2017', 2, 1, 1);
INSERT INTO MTL (ID, ID_ILL, REPN, NOM_MTL, VIDMTL, OPLAT, PROFILE, PR_OMS, STAC_DIAG,
                 STAN_OBSL, STAN_LECEN, KASH_MES, RES_LECHEN, ISHOD_LECE, KURACIA, EXTREN,
                 INTENSIV, INTERRUPT, STARTD, FINISH)
  VALUES (7301, 2300, 203, 1, 0, 1, 5, 5, 'I10', 1, 1, 1, 2, 1, 1, 0, 0, 1,
          '07.01.2017', '12.01.2017');
INSERT INTO MTL (ID, ID_ILL, REPN, NOM_MTL, VIDMTL, OPLAT, PROFILE, PR_OMS, STAC_DIAG,
                 STAN_OBSL, STAN_LECEN, KASH_MES, RES_LECHEN, ISHOD_LECE, KURACIA, EXTREN,
                 INTENSIV, INTERRUPT, STARTD, FINISH)
  VALUES (7401, 2400, 204, 1, 0, 1, 5, 5, 'I10', 1, 1, 1, 2, 1, 1, 0, 0, 1,
          '07.01.2017', '12.01.2017');
COMMIT;

SET TERM ^ ;

/* SP_KOL_MTL reads the sheets by number: the numbers 1, 3, 4 are reported,
   the chain of dates and the last sheet's result are the case's. */
EXECUTE BLOCK AS
  DECLARE KOL INTEGER;
  DECLARE O34 CHAR(1); DECLARE O35 CHAR(1); DECLARE O36 CHAR(1);
  DECLARE O37 CHAR(1); DECLARE O38 CHAR(1);
BEGIN
  SELECT KOL, OSH34, OSH35, OSH36, OSH37, OSH38 FROM SP_KOL_MTL(200, 2000)
    INTO :KOL, :O34, :O35, :O36, :O37, :O38;
  IF (KOL <> 3) THEN EXCEPTION E_TEST_FAILED 'SP_KOL_MTL: KOL ' || KOL || ', expected 3';
  IF (O37 <> '1') THEN EXCEPTION E_TEST_FAILED 'SP_KOL_MTL: sheets 1, 3, 4 not reported';
  IF (O38 <> '0') THEN EXCEPTION E_TEST_FAILED 'SP_KOL_MTL: chained sheets reported as a gap';
  IF (O36 <> '0') THEN EXCEPTION E_TEST_FAILED 'SP_KOL_MTL: first start/last end not the case''s';
  IF (O34 <> '0' OR O35 <> '0') THEN
    EXCEPTION E_TEST_FAILED 'SP_KOL_MTL: result and outcome not taken from sheet 4';

  SELECT KOL, OSH37, OSH38 FROM SP_KOL_MTL(200, 2001) INTO :KOL, :O37, :O38;
  IF (KOL <> 2 OR O37 <> '0') THEN EXCEPTION E_TEST_FAILED 'SP_KOL_MTL: sheets 1, 2 reported';
  IF (O38 <> '1') THEN EXCEPTION E_TEST_FAILED 'SP_KOL_MTL: a day''s gap not reported';

  SELECT KOL, OSH34, OSH36 FROM SP_KOL_MTL(200, 9999) INTO :KOL, :O34, :O36;
  IF (KOL <> 0 OR O34 <> '1' OR O36 <> '1') THEN
    EXCEPTION E_TEST_FAILED 'SP_KOL_MTL: a case without sheets';
END^

/* OTPUSK_VALID: every leave counts, not the last one read. */
EXECUTE BLOCK AS
  DECLARE E2 INTEGER; DECLARE E3 INTEGER; DECLARE E4 INTEGER; DECLARE E5 INTEGER;
BEGIN
  SELECT ERR2, ERR3, ERR4, ERR5 FROM OTPUSK_VALID(2000, 3, '10.01.2017', '15.01.2017')
    INTO :E2, :E3, :E4, :E5;
  IF (E5 <> 1) THEN EXCEPTION E_TEST_FAILED 'OTPUSK_VALID: leave outside sheet 3 passed';
  IF (E2 <> 0 OR E3 <> 0 OR E4 <> 0) THEN
    EXCEPTION E_TEST_FAILED 'OTPUSK_VALID: complete leaves reported as incomplete';

  SELECT ERR5 FROM OTPUSK_VALID(2000, 1, '05.01.2017', '10.01.2017') INTO :E5;
  IF (E5 <> 0) THEN EXCEPTION E_TEST_FAILED 'OTPUSK_VALID: sheet 1 has no leave';

  /* the leave of case 2001 has no sheet number and no end: every sheet
     reports it */
  SELECT ERR2, ERR3, ERR4, ERR5 FROM OTPUSK_VALID(2001, 2, '11.01.2017', '20.01.2017')
    INTO :E2, :E3, :E4, :E5;
  IF (E2 <> 1 OR E3 <> 0 OR E4 <> 1 OR E5 <> 1) THEN
    EXCEPTION E_TEST_FAILED 'OTPUSK_VALID: leave without sheet and end: ' ||
      E2 || E3 || E4 || E5;
END^

/* SP_PROVERKI: one row per insured sheet, in case and sheet order; the
   case of sheets 1, 3, 4 carries OSH37 on each of them, the licence covers
   every sheet, the institution's level is checked for the third
   accompanying diagnosis only. */
EXECUTE BLOCK AS
  DECLARE ILL INTEGER; DECLARE NOM SMALLINT;
  DECLARE O1 CHAR(1); DECLARE O32 CHAR(1); DECLARE O37 CHAR(1); DECLARE O38 CHAR(1);
  DECLARE O20 CHAR(1); DECLARE O21 CHAR(1);
  DECLARE SHEETS VARCHAR(100) = '';
BEGIN
  /* The out-of-region checks: on for every origin code but '0'. */
  FOR SELECT R.REPN, R.INOGOR,
             (SELECT MAX(P.MTRERR1) FROM SP_PROVERKI(R.REPN, 1, 1) P)
        FROM REPORTS R WHERE R.REPN IN (200, 203, 204)
        INTO :ILL, :O1, :O20
  DO
    IF (O20 IS DISTINCT FROM IIF(O1 = '0', '0', '1')) THEN
      EXCEPTION E_TEST_FAILED 'SP_PROVERKI: out-of-region checks of register ' || ILL
        || ' (origin ' || O1 || '): ' || COALESCE(O20, 'none');

  FOR SELECT ID_ILL, NOMMTL, OSH1, OSH32, OSH37, OSH38, OSH20, OSH21_1
        FROM SP_PROVERKI(200, 1, 1)
        INTO :ILL, :NOM, :O1, :O32, :O37, :O38, :O20, :O21
  DO
  BEGIN
    SHEETS = SHEETS || ILL || '/' || NOM || ' ';
    IF (O32 <> '0') THEN EXCEPTION E_TEST_FAILED 'SP_PROVERKI: licence not found for ' || ILL;
    IF (O20 <> '0' OR O21 <> '0') THEN
      EXCEPTION E_TEST_FAILED 'SP_PROVERKI: insurer or diagnosis flagged for ' || ILL;
    IF (ILL = 2000 AND O37 <> '1') THEN
      EXCEPTION E_TEST_FAILED 'SP_PROVERKI: OSH37 missing on sheet ' || NOM;
    IF (ILL = 2001 AND (O37 <> '0' OR O38 <> '1')) THEN
      EXCEPTION E_TEST_FAILED 'SP_PROVERKI: case 2001 sheet ' || NOM;
  END
  IF (SHEETS <> '2000/1 2000/3 2000/4 2001/1 2001/2 ') THEN
    EXCEPTION E_TEST_FAILED 'SP_PROVERKI: rows ' || SHEETS;
END^

/* A register of sheets for a service: each sheet reports only its number
   (and, in the budget check, its missing diagnosis). */
EXECUTE BLOCK AS
  DECLARE NOM SMALLINT;
  DECLARE FLAGS VARCHAR(100);
  DECLARE O1 CHAR(1); DECLARE O32 CHAR(1);
BEGIN
  FOR SELECT NOMMTL, OSH1, OSH32,
             OSH2 || OSH3 || OSH4 || OSH5 || OSH6 || OSH7 || OSH8 || OSH9 || OSH10 || OSH11 ||
             OSH12 || OSH13 || OSH14 || OSH15 || OSH16 || OSH17 || OSH18 || OSH19 || OSH20 ||
             OSH21_1 || OSH25 || OSH27 || OSH33 || OSH37 || OSH39 || OSH40 || OSH41 || OSH43
        FROM SP_PROVERKI(202, 1, 1)
        INTO :NOM, :O1, :O32, :FLAGS
  DO
  BEGIN
    IF (O32 <> '0') THEN EXCEPTION E_TEST_FAILED 'SP_PROVERKI: service sheet needs a licence';
    IF (FLAGS <> '0000000000000000000000000000') THEN
      EXCEPTION E_TEST_FAILED 'SP_PROVERKI: service sheet flagged ' || FLAGS;
    IF (O1 <> IIF(NOM < 1, '1', '0')) THEN
      EXCEPTION E_TEST_FAILED 'SP_PROVERKI: sheet number ' || NOM;
  END
END^

/* SP_PROVERKI_B: the leave that starts before its sheet, the missing card
   number; the insured sheets of register 200 are not budget lines. */
EXECUTE BLOCK AS
  DECLARE N INTEGER = 0;
  DECLARE E1 INTEGER; DECLARE E5 INTEGER; DECLARE O32 CHAR(1); DECLARE O12 CHAR(1);
BEGIN
  FOR SELECT ERR1, ERR5, OSH32, OSH12 FROM SP_PROVERKI_B(201, 1, 1)
        INTO :E1, :E5, :O32, :O12
  DO
  BEGIN
    N = N + 1;
    IF (E5 <> 1) THEN EXCEPTION E_TEST_FAILED 'SP_PROVERKI_B: leave before the sheet passed';
    IF (E1 <> 1) THEN EXCEPTION E_TEST_FAILED 'SP_PROVERKI_B: missing card number passed';
    IF (O32 <> '0') THEN EXCEPTION E_TEST_FAILED 'SP_PROVERKI_B: budget licence not found';
  END
  IF (N <> 1) THEN EXCEPTION E_TEST_FAILED 'SP_PROVERKI_B: ' || N || ' rows, expected 1';
  SELECT COUNT(*) FROM SP_PROVERKI_B(200, 1, 1) INTO :N;
  IF (N <> 0) THEN EXCEPTION E_TEST_FAILED 'SP_PROVERKI_B: insured sheets checked';
END^

/* Arguments the checks cannot work with are refused. */
EXECUTE BLOCK AS
  DECLARE REFUSED INTEGER = 0;
  DECLARE N INTEGER;
BEGIN
  BEGIN
    SELECT COUNT(*) FROM SP_PROVERKI(NULL, 1, 1) INTO :N;
    WHEN EXCEPTION E_BAD_ARGUMENT DO REFUSED = REFUSED + 1;
  END
  BEGIN
    SELECT COUNT(*) FROM SP_PROVERKI(999, 1, 1) INTO :N;
    WHEN EXCEPTION E_NOT_FOUND DO REFUSED = REFUSED + 1;
  END
  BEGIN
    SELECT COUNT(*) FROM SP_PROVERKI_B(999, 1, 1) INTO :N;
    WHEN EXCEPTION E_NOT_FOUND DO REFUSED = REFUSED + 1;
  END
  BEGIN
    SELECT COUNT(*) FROM PROV_LIC(1, 1, 'В', 5, '01.01.2017', '02.01.2017', 3) INTO :N;
    WHEN EXCEPTION E_BAD_ARGUMENT DO REFUSED = REFUSED + 1;
  END
  IF (REFUSED <> 4) THEN EXCEPTION E_TEST_FAILED 'checks accepted bad arguments';
END^

SET TERM ; ^
