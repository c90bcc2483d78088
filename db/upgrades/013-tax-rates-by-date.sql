SET NAMES WIN1251;
SET SQL DIALECT 1;

/*
  Version 13: the table of the shop's tax regime and VAT rates by date (TAXRATES); its rows,
  its trigger and its uses are the next step's, as a table is known to the statements of the
  transaction after the one that made it.
*/

CREATE TABLE TAXRATES (
  ID INTEGER NOT NULL PRIMARY KEY,
  FROM_DATE TIMESTAMP NOT NULL,
  REGIME VARCHAR(8) CHARACTER SET WIN1251 NOT NULL,
  RATE FLOAT,
  ROW_VER INTEGER DEFAULT 0 NOT NULL,
  CONSTRAINT CHK_TAXRATES_REGIME CHECK (REGIME IN ('ОСН', 'УСН')),
  CONSTRAINT CHK_TAXRATES_HAS_RATE CHECK (REGIME = 'УСН' OR RATE IS NOT NULL),
  CONSTRAINT CHK_TAXRATES_RATE CHECK (RATE IS NULL OR (RATE >= 0 AND RATE < 100)),
  /* The line triggers read the row in force at a date by this index, newest first: one read. */
  CONSTRAINT UQ_TAXRATES_FROM_DATE UNIQUE (FROM_DATE) USING DESCENDING INDEX IDX_TAXRATES_FROM_DATE
);
CREATE GENERATOR GEN_TAXRATES;
