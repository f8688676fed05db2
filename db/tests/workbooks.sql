/* SP_OMS10, GET_KOL_BOL and SP_ECON12 on a fresh year database
   (db/tests/run): two institutions, an accepted register of each kind, a
   register that is not accepted and one outside the period. A failed check
   raises E_TEST_FAILED. */

SET BAIL ON;

CREATE EXCEPTION E_TEST_FAILED 'check failed';
COMMIT;

INSERT INTO LPU (ID, NAME) VALUES (1, 'Первая');
INSERT INTO LPU (ID, NAME) VALUES (2, 'Вторая');
/* 1: round the clock, local and out-of-region; high-tech; day care at home */
INSERT INTO REPORTS (REPN, LPU, TIP_STAC, OPLAT, INOGOR, DATE_BEG, SEE1, SEE2)
  VALUES (10, 1, 1, 1, '0', '01.03.2025', 1, 1);
INSERT INTO REPORTS (REPN, LPU, TIP_STAC, OPLAT, INOGOR, DATE_BEG, SEE1, SEE2)
  VALUES (11, 1, 1, 1, '1', '01.03.2025', 1, 1);
INSERT INTO REPORTS (REPN, LPU, TIP_STAC, OPLAT, INOGOR, DATE_BEG, SEE1, SEE2)
  VALUES (12, 1, 1, 6, '0', '01.03.2025', 1, 1);
INSERT INTO REPORTS (REPN, LPU, TIP_STAC, OPLAT, INOGOR, DATE_BEG, SEE1, SEE2)
  VALUES (13, 1, 3, 1, '0', '01.03.2025', 1, 1);
/* 2: round the clock; not accepted; outside the period */
INSERT INTO REPORTS (REPN, LPU, TIP_STAC, OPLAT, INOGOR, DATE_BEG, SEE1, SEE2)
  VALUES (20, 2, 1, 1, '0', '01.03.2025', 1, 1);
INSERT INTO REPORTS (REPN, LPU, TIP_STAC, OPLAT, INOGOR, DATE_BEG, SEE1, SEE2)
  VALUES (21, 2, 1, 1, '0', '01.03.2025', 1, 0);
INSERT INTO REPORTS (REPN, LPU, TIP_STAC, OPLAT, INOGOR, DATE_BEG, SEE1, SEE2)
  VALUES (22, 2, 1, 1, '0', '01.05.2025', 1, 1);
/* 2: out-of-region patients under the origin code '2' */
INSERT INTO REPORTS (REPN, LPU, TIP_STAC, OPLAT, INOGOR, DATE_BEG, SEE1, SEE2)
  VALUES (23, 2, 1, 1, '2', '01.03.2025', 1, 1);
/* case 100 and 101 are one person */
INSERT INTO STACION (ID_ILL, REPN, FAMILY, NAME, DR, POLIS) VALUES (100, 10, 'А', 'Б', '01.01.1950', '2778');
INSERT INTO STACION (ID_ILL, REPN, FAMILY, NAME, DR, POLIS) VALUES (101, 11, 'А', 'Б', '01.01.1950', '2779');
INSERT INTO STACION (ID_ILL, REPN, FAMILY, NAME, DR, POLIS) VALUES (102, 10, 'В', 'Г', '01.01.1960', '2779');
INSERT INTO STACION (ID_ILL, REPN, FAMILY, NAME, DR, POLIS) VALUES (120, 12, 'Д', 'Е', '01.01.1970', '2778');
INSERT INTO STACION (ID_ILL, REPN, FAMILY, NAME, DR, POLIS) VALUES (130, 13, 'Ж', 'З', '01.01.1980', '2778');
INSERT INTO STACION (ID_ILL, REPN, FAMILY, NAME, DR, POLIS) VALUES (200, 20, 'И', 'К', '01.01.1990', '9999');
INSERT INTO STACION (ID_ILL, REPN, FAMILY, NAME, DR, POLIS) VALUES (210, 21, 'Л', 'М', '01.01.1990', '2778');
INSERT INTO STACION (ID_ILL, REPN, FAMILY, NAME, DR, POLIS) VALUES (220, 22, 'Н', 'О', '01.01.1990', '2778');
/* a case without sheets: counted by GET_KOL_BOL only */
INSERT INTO STACION (ID_ILL, REPN, FAMILY, NAME, DR, POLIS) VALUES (230, 23, 'П', 'Р', '01.01.1990', '9999');
INSERT INTO MTL (ID, ID_ILL, REPN, NOM_MTL, OPLAT, KDOMS) VALUES (1, 100, 10, 1, 1, 5);
INSERT INTO MTL (ID, ID_ILL, REPN, NOM_MTL, OPLAT, KDOMS) VALUES (2, 100, 10, 2, 1, 3);
/* a budget sheet of a compulsory-insurance register counts nowhere */
INSERT INTO MTL (ID, ID_ILL, REPN, NOM_MTL, OPLAT, KDOMS) VALUES (3, 100, 10, 3, 2, 50);
INSERT INTO MTL (ID, ID_ILL, REPN, NOM_MTL, OPLAT, KDOMS) VALUES (4, 101, 11, 1, 1, 2);
INSERT INTO MTL (ID, ID_ILL, REPN, NOM_MTL, OPLAT, KDOMS) VALUES (5, 102, 10, 1, 1, NULL);
INSERT INTO MTL (ID, ID_ILL, REPN, NOM_MTL, OPLAT, KDOMS) VALUES (6, 120, 12, 1, 6, 9);
INSERT INTO MTL (ID, ID_ILL, REPN, NOM_MTL, OPLAT, KDOMS) VALUES (7, 130, 13, 1, 1, 4);
INSERT INTO MTL (ID, ID_ILL, REPN, NOM_MTL, OPLAT, KDOMS) VALUES (8, 200, 20, 1, 1, 7);
INSERT INTO MTL (ID, ID_ILL, REPN, NOM_MTL, OPLAT, KDOMS) VALUES (9, 210, 21, 1, 1, 70);
INSERT INTO MTL (ID, ID_ILL, REPN, NOM_MTL, OPLAT, KDOMS) VALUES (10, 220, 22, 1, 1, 70);
COMMIT;

SET TERM ^ ;

EXECUTE BLOCK AS
  DECLARE SEEN VARCHAR(300) = '';
  DECLARE LPU INTEGER; DECLARE N INTEGER; DECLARE M INTEGER; DECLARE I INTEGER;
  DECLARE ZP DOUBLE PRECISION; DECLARE TRQ DOUBLE PRECISION;
  DECLARE A INTEGER; DECLARE B INTEGER; DECLARE C INTEGER;
BEGIN
  /* institution 1: sheets 1, 2 (2778), 4, 5 (2779), 7 (2778) of source 1;
     institution 2: sheet 8 of another insurer */
  FOR SELECT LPU, ALL_MTL, PRC_ZP, PRC_TRQ FROM SP_OMS10('01.01.2025', '31.03.2025')
      INTO :LPU, :N, :ZP, :TRQ
  DO SEEN = SEEN || LPU || ':' || N || ':' || CAST(ZP AS INTEGER) || ':' || CAST(TRQ AS INTEGER) || ' ';
  IF (SEEN <> '1:5:60:40 2:1:0:0 ') THEN
    EXCEPTION E_TEST_FAILED 'SP_OMS10: ' || SEEN;

  /* round the clock, source 1: cases 100, 102 (local), 101 (out-of-region);
     200 (local) and 230 (out-of-region, origin '2') of institution 2; local
     and out-of-region together make every patient */
  SEEN = '';
  FOR SELECT LPU, SUMM, MEST, INGOR FROM GET_KOL_BOL(1, '01.01.2025', '31.03.2025')
      INTO :LPU, :N, :M, :I
  DO SEEN = SEEN || LPU || ':' || N || ':' || M || ':' || I || ' ';
  IF (SEEN <> '1:3:2:1 2:2:1:1 ') THEN
    EXCEPTION E_TEST_FAILED 'GET_KOL_BOL: ' || SEEN;

  /* institution 1: bed-days 5 + 3 + 2 (+ none), cases 100, 101, 102, two
     persons; high-tech 9, 1, 1; day care at home 4, 1, 1 */
  SELECT STAC1_KD, STAC1_ZK, STAC1_BOL FROM SP_ECON12('01.01.2025', '31.03.2025', 1) INTO :A, :B, :C;
  IF (A <> 10 OR B <> 3 OR C <> 2) THEN
    EXCEPTION E_TEST_FAILED 'SP_ECON12 round the clock: ' || A || ' ' || B || ' ' || C;
  SELECT SPEC_KD, SPEC_ZK, STAC3_KD, STACDN_ZK, STAC2_KD FROM SP_ECON12('01.01.2025', '31.03.2025', 1)
    INTO :A, :B, :C, :N, :M;
  IF (A <> 9 OR B <> 1 OR C <> 4 OR N <> 1 OR M <> 0) THEN
    EXCEPTION E_TEST_FAILED 'SP_ECON12 other kinds: ' || A || ' ' || B || ' ' || C || ' ' || N || ' ' || M;
  /* every institution: 200 adds 7 bed-days */
  SELECT STAC1_KD, STAC1_ZK FROM SP_ECON12('01.01.2025', '31.03.2025', 0) INTO :A, :B;
  IF (A <> 17 OR B <> 4) THEN
    EXCEPTION E_TEST_FAILED 'SP_ECON12 all: ' || A || ' ' || B;
END^

SET TERM ; ^
