/* The version marker of a database built from these scripts: the version
   the program requires, so that it asks for no update. */

INSERT INTO DBVERSIONS (DBVER) VALUES ('ZrUpd!_2017.12.26_0000634');

COMMIT;
