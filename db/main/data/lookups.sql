/* Rows of the code books whose codes the program itself defines. Books
   whose codes come with the registers or the fund's files (social status,
   patient category, injury, documents, referral, bases of refusal) stay
   empty here. */

INSERT INTO MONTHS (ID, NAME, CLOSEM) VALUES (1, 'Январь', 0);
INSERT INTO MONTHS (ID, NAME, CLOSEM) VALUES (2, 'Февраль', 0);
INSERT INTO MONTHS (ID, NAME, CLOSEM) VALUES (3, 'Март', 0);
INSERT INTO MONTHS (ID, NAME, CLOSEM) VALUES (4, 'Апрель', 0);
INSERT INTO MONTHS (ID, NAME, CLOSEM) VALUES (5, 'Май', 0);
INSERT INTO MONTHS (ID, NAME, CLOSEM) VALUES (6, 'Июнь', 0);
INSERT INTO MONTHS (ID, NAME, CLOSEM) VALUES (7, 'Июль', 0);
INSERT INTO MONTHS (ID, NAME, CLOSEM) VALUES (8, 'Август', 0);
INSERT INTO MONTHS (ID, NAME, CLOSEM) VALUES (9, 'Сентябрь', 0);
INSERT INTO MONTHS (ID, NAME, CLOSEM) VALUES (10, 'Октябрь', 0);
INSERT INTO MONTHS (ID, NAME, CLOSEM) VALUES (11, 'Ноябрь', 0);
INSERT INTO MONTHS (ID, NAME, CLOSEM) VALUES (12, 'Декабрь', 0);

/* CareKind */
INSERT INTO STACIONAR (ID, NAME) VALUES (1, 'Круглосуточный стационар');
INSERT INTO STACIONAR (ID, NAME) VALUES (2, 'Дневной стационар при поликлинике');
INSERT INTO STACIONAR (ID, NAME) VALUES (3, 'Стационар на дому');
INSERT INTO STACIONAR (ID, NAME) VALUES (4, 'Стационар при стационаре');

/* PaymentSource */
INSERT INTO VIDOPLAT (OPLAT, NAIM) VALUES (1, 'ОМС');
INSERT INTO VIDOPLAT (OPLAT, NAIM) VALUES (2, 'Бюджет');
INSERT INTO VIDOPLAT (OPLAT, NAIM) VALUES (6, 'ВМП');
INSERT INTO VIDOPLAT (OPLAT, NAIM) VALUES (7, 'Реабилитация');

/* ReportStatus: 1 is acceptance in every department */
INSERT INTO SEEOMS (ID, NAME) VALUES (0, 'не рассмотрен');
INSERT INTO SEEOMS (ID, NAME) VALUES (1, 'принят');
INSERT INTO SEEOMS (ID, NAME) VALUES (2, 'отклонён');
INSERT INTO SEEOMS (ID, NAME) VALUES (3, 'на доработке');
INSERT INTO SEEECON (ID, NAME) VALUES (0, 'не рассмотрен');
INSERT INTO SEEECON (ID, NAME) VALUES (1, 'принят');
INSERT INTO SEEECON (ID, NAME) VALUES (2, 'отклонён');
INSERT INTO SEEECON (ID, NAME) VALUES (3, 'на доработке');
INSERT INTO SEEEXP (ID, NAME) VALUES (0, 'не проверен');
INSERT INTO SEEEXP (ID, NAME) VALUES (1, 'проверен');
INSERT INTO SEEEXP (ID, NAME) VALUES (2, 'на экспертизе');
INSERT INTO SEEEXP (ID, NAME) VALUES (3, 'отклонён');

/* ExpertiseCode: 4 МЭК + 1 МЭЭ + 2 ЭКМП, capped at 6 (so 6 also stands for
   all three kinds) */
INSERT INTO EXPERT_LOCKUP (ID, EXPERT_TEXT) VALUES ('1', 'МЭЭ');
INSERT INTO EXPERT_LOCKUP (ID, EXPERT_TEXT) VALUES ('2', 'ЭКМП');
INSERT INTO EXPERT_LOCKUP (ID, EXPERT_TEXT) VALUES ('3', 'МЭЭ+ЭКМП');
INSERT INTO EXPERT_LOCKUP (ID, EXPERT_TEXT) VALUES ('4', 'МЭК');
INSERT INTO EXPERT_LOCKUP (ID, EXPERT_TEXT) VALUES ('5', 'МЭК+МЭЭ');
INSERT INTO EXPERT_LOCKUP (ID, EXPERT_TEXT) VALUES ('6', 'МЭК+ЭКМП');

/* LpuGroup */
INSERT INTO PRINAD (PRIN_CODE, PRIN_NAME) VALUES (1, 'Центральные районные больницы');
INSERT INTO PRINAD (PRIN_CODE, PRIN_NAME) VALUES (2, 'ЛПУ областного центра');
INSERT INTO PRINAD (PRIN_CODE, PRIN_NAME) VALUES (3, 'ЛПУ второго города');
INSERT INTO PRINAD (PRIN_CODE, PRIN_NAME) VALUES (4, 'Областные ЛПУ');
INSERT INTO PRINAD (PRIN_CODE, PRIN_NAME) VALUES (5, 'Ведомственные ЛПУ');

INSERT INTO POL (MYKEY, FMALE) VALUES (1, 'М');
INSERT INTO POL (MYKEY, FMALE) VALUES (2, 'Ж');

INSERT INTO KURACIA (MYKEY, NAME) VALUES (1, 'легкая');
INSERT INTO KURACIA (MYKEY, NAME) VALUES (2, 'средняя');
INSERT INTO KURACIA (MYKEY, NAME) VALUES (3, 'тяжелая');

INSERT INTO YESNO (MYKEY, YESORNO) VALUES (0, 'нет');
INSERT INTO YESNO (MYKEY, YESORNO) VALUES (1, 'да');

INSERT INTO STANDART (MYKEY, NAME) VALUES (1, 'весь объём');
INSERT INTO STANDART (MYKEY, NAME) VALUES (2, 'частичный объём');
INSERT INTO STANDART (MYKEY, NAME) VALUES (3, 'не выполнен');
INSERT INTO STANDART (MYKEY, NAME) VALUES (4, 'перевыполнен');

INSERT INTO RES_LECEN (MYKEY, NAME) VALUES (1, 'выздоровление');
INSERT INTO RES_LECEN (MYKEY, NAME) VALUES (2, 'улучшение');
INSERT INTO RES_LECEN (MYKEY, NAME) VALUES (3, 'без перемен');
INSERT INTO RES_LECEN (MYKEY, NAME) VALUES (4, 'ухудшение');
INSERT INTO RES_LECEN (MYKEY, NAME) VALUES (5, 'здоров');
INSERT INTO RES_LECEN (MYKEY, NAME) VALUES (6, 'смерть');

INSERT INTO ISHOD_LECE (MYKEY, NAME) VALUES (1, 'выписан');
INSERT INTO ISHOD_LECE (MYKEY, NAME) VALUES (2, 'в т.ч. в дневной стационар');
INSERT INTO ISHOD_LECE (MYKEY, NAME) VALUES (3, 'в круглосуточный стационар');
INSERT INTO ISHOD_LECE (MYKEY, NAME) VALUES (4, 'переведён в другой стационар');
INSERT INTO ISHOD_LECE (MYKEY, NAME) VALUES (5, 'уход');
INSERT INTO ISHOD_LECE (MYKEY, NAME) VALUES (6, 'переведён на амбулаторное лечение');
INSERT INTO ISHOD_LECE (MYKEY, NAME) VALUES (7, 'переведён в другое отделение');
INSERT INTO ISHOD_LECE (MYKEY, NAME) VALUES (8, 'продолжает лечение в отделении');
INSERT INTO ISHOD_LECE (MYKEY, NAME) VALUES (9, 'смерть');

/* licence scope */
INSERT INTO M_ZAK (KOD, NAME) VALUES (1, 'ОМС');
INSERT INTO M_ZAK (KOD, NAME) VALUES (2, 'Бюджет');
INSERT INTO M_ZAK (KOD, NAME) VALUES (3, 'ОМС и бюджет');

INSERT INTO DAY_TYPE (CODE, NAIM) VALUES (1, 'рабочий');
INSERT INTO DAY_TYPE (CODE, NAIM) VALUES (2, 'выходной');

/* The requisites pages position themselves on these rows. */
INSERT INTO ZIZAD (ID) VALUES (1);
INSERT INTO ZIZAD (ID) VALUES (2);
INSERT INTO ZIZAD (ID) VALUES (3);
INSERT INTO ZIZAD (ID) VALUES (4);
INSERT INTO ZIZAD (ID) VALUES (5);

COMMIT;
