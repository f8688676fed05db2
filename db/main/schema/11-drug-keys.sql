/* Codes of drugs added by hand in the reference-book window. The exchange
   file brings its own codes; those push the generator past them, as the
   other book keys do, so that a hand-made drug never takes a loaded code. */

CREATE GENERATOR GEN_SPR_LEKAR_TRN_ID;

SET TERM ^ ;

CREATE TRIGGER TBI_SPR_LEKAR_TRN FOR SPR_LEKAR_TRN
ACTIVE BEFORE INSERT POSITION 0
AS
DECLARE VARIABLE AHEAD INTEGER;
BEGIN
  IF (NEW.ID IS NULL) THEN
    NEW.ID = GEN_ID(GEN_SPR_LEKAR_TRN_ID, 1);
  ELSE IF (NEW.ID > GEN_ID(GEN_SPR_LEKAR_TRN_ID, 0)) THEN
    AHEAD = GEN_ID(GEN_SPR_LEKAR_TRN_ID, NEW.ID - GEN_ID(GEN_SPR_LEKAR_TRN_ID, 0));
END^

SET TERM ; ^

GRANT USAGE ON GENERATOR GEN_SPR_LEKAR_TRN_ID TO TRIGGER TBI_SPR_LEKAR_TRN;

COMMIT;
