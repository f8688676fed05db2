/* Frame tables of a year's database: the month list, the version marker,
   the event journal and the book of average lengths of stay.
   Dialect 1: DATE holds date and time; NUMERIC(15,2) is stored as double
   precision. */

/* Months of the working year. CLOSEM = 1 freezes the statuses of the
   month's registers in the report history; it is set outside the program. */
CREATE TABLE MONTHS (
  ID      SMALLINT NOT NULL,
  NAME    CHAR(8),
  CLOSEM  SMALLINT DEFAULT 0,
  CONSTRAINT PK_MONTHS PRIMARY KEY (ID),
  CONSTRAINT CHK_MONTHS_ID CHECK (ID BETWEEN 1 AND 12)
);

/* One row: "ZrUpd!_" + yyyy.mm.dd + "_" + seven digits, compared as text.
   Written only by the update command, which edits the row it finds. */
CREATE TABLE DBVERSIONS (
  DBVER   VARCHAR(25) NOT NULL,
  CONSTRAINT PK_DBVERSIONS PRIMARY KEY (DBVER)
);

/* Event journal. The program writes it only through SP_AUDIT, which fills
   the user, host, time and attachment itself. */
CREATE TABLE AUDIT (
  ID          INTEGER NOT NULL,
  USER_NAME   VARCHAR(40),
  USER_HOST   CHAR(15),
  USER_ACTION CHAR(1),
  USER_TS     DATE,
  COMMENT     VARCHAR(250),
  ATT_ID      INTEGER,
  TYPE_P      SMALLINT,
  CONSTRAINT PK_AUDIT PRIMARY KEY (ID)
);

/* Average length of stay per main diagnosis and month. Each computation of
   a month gets a new KOD; LAST = 1 marks the rows of the month's current
   computation (earlier ones keep LAST empty as history). The program inserts
   without a key, so ID comes from a trigger. */
CREATE TABLE MID_KD_FOR_MKB (
  ID        INTEGER NOT NULL,
  MKB       VARCHAR(7),
  KOLVO     INTEGER,
  MID_KD    NUMERIC(15,2),
  DATEBEG   DATE,
  DATEEND   DATE,
  KOD       INTEGER,
  LAST      SMALLINT,
  CONSTRAINT PK_MID_KD_FOR_MKB PRIMARY KEY (ID)
);

COMMIT;
