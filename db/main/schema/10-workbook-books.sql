/* Books of the statistical workbooks: the order and group rows of the
   territories of form 62, and the names the territorial programme prints. */
ALTER TABLE TERR_F62 ADD ID INTEGER;
ALTER TABLE TERR_F62 ADD Z SMALLINT;
ALTER TABLE SORT_LPU_TPGG ADD LPU_NAME VARCHAR(100);
