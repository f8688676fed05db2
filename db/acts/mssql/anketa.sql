/* Questionnaire table of the catalogue Anketa, on the server of the acts
   database: persons treated in a year by institution, insurer, sex (0 men,
   1 women), age group and care condition (1 round the clock, 2 day stay). */

CREATE TABLE dbo.Selections (
  Age     smallint NULL,
  [Count] int NULL,
  MOcode  varchar(6) NULL,
  Sex     smallint NULL,
  SMOcode varchar(5) NULL,
  Usl_ok  smallint NULL,
  [Year]  smallint NULL
);
GO

CREATE INDEX IX_Selections_Year ON dbo.Selections ([Year], Usl_ok);
GO
