SET NAMES WIN1251;
SET SQL DIALECT 1;

/*
  Version 15: the parts of the vehicles' plates, through which the order list finds the
  vehicles of a plate text (version 12 fills them for the vehicles there are and searches
  by them; the engine lets a table be written only after the transaction that made it).
  - AUTOREGPART holds every three characters in a row of each vehicle's plate, kept by the
    trigger UPD_AUTO_REGPART.
*/

/* Every three characters in a row of a vehicle's plate, once per vehicle, kept by
   UPD_AUTO_REGPART: the order list finds the vehicles whose plate contains a text of three
   or more characters through the index of the part instead of reading every vehicle. */
CREATE TABLE AUTOREGPART (
  ID INTEGER NOT NULL PRIMARY KEY,
  IDAUTO INTEGER,
  PART VARCHAR(3) CHARACTER SET WIN1251,
  CONSTRAINT FK_AUTOREGPART_IDAUTO FOREIGN KEY (IDAUTO) REFERENCES AUTO
    ON UPDATE CASCADE ON DELETE CASCADE
);
CREATE GENERATOR GEN_AUTOREGPART;
CREATE INDEX IDX_AUTOREGPART_PART ON AUTOREGPART (PART);

SET TERM ^ ;
CREATE TRIGGER INS_AUTOREGPART FOR AUTOREGPART ACTIVE BEFORE INSERT POSITION 0
AS
BEGIN
  IF (NEW.ID IS NULL) THEN
    NEW.ID = GEN_ID(GEN_AUTOREGPART, 1);
END^

/* A new plate's parts replace the old one's (those of an identifier that changed as well,
   whether or not the cascade has moved them yet); a part repeated in a plate is kept once. */
CREATE TRIGGER UPD_AUTO_REGPART FOR AUTO ACTIVE AFTER INSERT OR UPDATE POSITION 0
AS
  DECLARE VARIABLE I INTEGER;
  DECLARE VARIABLE P VARCHAR(3) CHARACTER SET WIN1251;
BEGIN
  IF (UPDATING) THEN
  BEGIN
    IF (NEW.REG IS NOT DISTINCT FROM OLD.REG AND NEW.ID = OLD.ID) THEN
      EXIT;
    DELETE FROM AUTOREGPART WHERE IDAUTO IN (OLD.ID, NEW.ID);
  END
  I = 1;
  WHILE (I <= CHAR_LENGTH(NEW.REG) - 2) DO
  BEGIN
    P = SUBSTRING(NEW.REG FROM I FOR 3);
    IF (POSITION(P IN NEW.REG) = I) THEN
      INSERT INTO AUTOREGPART (IDAUTO, PART) VALUES (NEW.ID, :P);
    I = I + 1;
  END
END^
SET TERM ; ^
