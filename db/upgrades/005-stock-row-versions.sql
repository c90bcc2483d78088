SET NAMES WIN1251;
SET SQL DIALECT 1;

/*
  Version 5: the change counter of the stock documents (STOREMAT) and their lines (STORE),
  the last column of each table. Its triggers and the procedures that read it come in the
  next step; the existing rows start at 0 from the default.
*/

ALTER TABLE STOREMAT ADD ROW_VER INTEGER DEFAULT 0 NOT NULL;
ALTER TABLE STORE ADD ROW_VER INTEGER DEFAULT 0 NOT NULL;
