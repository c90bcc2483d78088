SET NAMES WIN1251;
SET SQL DIALECT 1;

/*
  Version 21: the normal forms of plates, VINs and phones (version 22 fills them for the rows
  there are, keeps them by triggers and finds by them; the engine lets a table be written
  only after the transaction that made it).
  - fnRegNorm, fnVinNorm, fnPhoneNorm and fnPhonePart: the forms, written once for the
    triggers and the filters;
  - AUTO.REGNORM, REGKEY (unique) and VINNORM, indexed;
  - CUSTPHONE: every number of each customer's phones in its normal form;
  - the exceptions AUTO_REG_TAKEN and CUST_NAMESAKE.
*/

CREATE EXCEPTION AUTO_REG_TAKEN 'Такой автомобиль уже есть: этот госномер записан у другого автомобиля';
CREATE EXCEPTION CUST_NAMESAKE 'Клиент с таким именем уже есть: укажите, тот ли это клиент';

/* The normal forms by which plates, VINs and phones are compared, whatever the layout and
   the spacing they were typed in. Each keeps '%' and '_', so that a filter's pattern is
   folded as the values are. */
SET TERM ^ ;
/* A plate: upper case, the Latin letters that look like the twelve Cyrillic ones a Russian
   plate uses written as those (A B E K M H O P C T Y X as А В Е К М Н О Р С Т У Х), blanks
   and dashes dropped; NULL when nothing is left. */
CREATE FUNCTION fnRegNorm (REG VARCHAR(32) CHARACTER SET WIN1251)
RETURNS VARCHAR(32) CHARACTER SET WIN1251
AS
  DECLARE V VARCHAR(32) CHARACTER SET WIN1251 COLLATE PXW_CYRL;
BEGIN
  V = REG;
  V = UPPER(REPLACE(REPLACE(V, ' ', ''), '-', ''));
  V = REPLACE(REPLACE(REPLACE(REPLACE(REPLACE(REPLACE(V, 'A', 'А'), 'B', 'В'), 'E', 'Е'),
    'K', 'К'), 'M', 'М'), 'H', 'Н');
  V = REPLACE(REPLACE(REPLACE(REPLACE(REPLACE(REPLACE(V, 'O', 'О'), 'P', 'Р'), 'C', 'С'),
    'T', 'Т'), 'Y', 'У'), 'X', 'Х');
  RETURN NULLIF(V, '');
END^

/* A VIN or body number: upper case, the Cyrillic letters that look like Latin ones written
   as those, blanks dropped; NULL when nothing is left. Its check digit is not looked at:
   genuine VINs fail it, and older and right-hand-drive cars carry body numbers. */
CREATE FUNCTION fnVinNorm (VIN VARCHAR(32) CHARACTER SET WIN1251)
RETURNS VARCHAR(32) CHARACTER SET WIN1251
AS
  DECLARE V VARCHAR(32) CHARACTER SET WIN1251 COLLATE PXW_CYRL;
BEGIN
  V = VIN;
  V = UPPER(REPLACE(V, ' ', ''));
  V = REPLACE(REPLACE(REPLACE(REPLACE(REPLACE(REPLACE(V, 'А', 'A'), 'В', 'B'), 'Е', 'E'),
    'К', 'K'), 'М', 'M'), 'Н', 'H');
  V = REPLACE(REPLACE(REPLACE(REPLACE(REPLACE(REPLACE(V, 'О', 'O'), 'Р', 'P'), 'С', 'C'),
    'Т', 'T'), 'У', 'Y'), 'Х', 'X');
  RETURN NULLIF(V, '');
END^

/* One phone number: its digits alone; eleven digits starting with 8 or 7 are a Russian
   number written with its country code, kept as the ten digits after it. NULL without a
   digit. */
CREATE FUNCTION fnPhoneNorm (PHONE VARCHAR(260) CHARACTER SET WIN1251)
RETURNS VARCHAR(32) CHARACTER SET WIN1251
AS
  DECLARE I INTEGER = 1;
  DECLARE C CHAR(1) CHARACTER SET WIN1251;
  DECLARE D VARCHAR(260) CHARACTER SET WIN1251 = '';
BEGIN
  WHILE (I <= CHAR_LENGTH(PHONE)) DO
  BEGIN
    C = SUBSTRING(PHONE FROM I FOR 1);
    IF (C BETWEEN '0' AND '9') THEN
      D = D || C;
    I = I + 1;
  END
  IF (CHAR_LENGTH(D) = 11 AND LEFT(D, 1) IN ('7', '8')) THEN
    D = SUBSTRING(D FROM 2);
  RETURN NULLIF(LEFT(D, 32), '');
END^

/* The N-th of the numbers a phone field holds, parted by commas or semicolons, as typed;
   NULL after the last. */
CREATE FUNCTION fnPhonePart (PHONES VARCHAR(260) CHARACTER SET WIN1251, N INTEGER)
RETURNS VARCHAR(260) CHARACTER SET WIN1251
AS
  DECLARE S VARCHAR(262) CHARACTER SET WIN1251;
  DECLARE K INTEGER;
  DECLARE P INTEGER;
BEGIN
  IF (PHONES IS NULL OR N < 1) THEN
    RETURN NULL;
  S = REPLACE(PHONES, ';', ',') || ',';
  K = N;
  WHILE (K > 1) DO
  BEGIN
    P = POSITION(',' IN S);
    IF (P = 0) THEN
      RETURN NULL;
    S = SUBSTRING(S FROM P + 1);
    K = K - 1;
  END
  P = POSITION(',' IN S);
  IF (P = 0) THEN
    RETURN NULL;
  RETURN LEFT(S, P - 1);
END^
SET TERM ; ^

ALTER TABLE AUTO ADD REGNORM VARCHAR(20) CHARACTER SET WIN1251;
ALTER TABLE AUTO ADD REGKEY VARCHAR(20) CHARACTER SET WIN1251;
ALTER TABLE AUTO ADD VINNORM VARCHAR(30) CHARACTER SET WIN1251;
CREATE INDEX IDX_AUTO_REGNORM ON AUTO (REGNORM);
CREATE UNIQUE INDEX IDX_AUTO_REGKEY ON AUTO (REGKEY);
CREATE INDEX IDX_AUTO_VINNORM ON AUTO (VINNORM);

/* Every number of a customer's phones (MOBI_PHONE and HOME_PHONE, each parted by commas or
   semicolons) in its normal form (fnPhoneNorm), once per customer, kept by UPD_CUST_PHONE.
   RNORM is the number's digits reversed: a search by its last digits is a look-up of the
   beginning of RNORM through its index. */
CREATE TABLE CUSTPHONE (
  ID INTEGER NOT NULL PRIMARY KEY,
  IDCUST INTEGER,
  NORM VARCHAR(32) CHARACTER SET WIN1251,
  RNORM VARCHAR(32) CHARACTER SET WIN1251,
  CONSTRAINT FK_CUSTPHONE_IDCUST FOREIGN KEY (IDCUST) REFERENCES CUST
    ON UPDATE CASCADE ON DELETE CASCADE
);
CREATE GENERATOR GEN_CUSTPHONE;
CREATE INDEX IDX_CUSTPHONE_NORM ON CUSTPHONE (NORM);
CREATE INDEX IDX_CUSTPHONE_RNORM ON CUSTPHONE (RNORM);

SET TERM ^ ;
CREATE TRIGGER INS_CUSTPHONE FOR CUSTPHONE ACTIVE BEFORE INSERT POSITION 0
AS
BEGIN
  IF (NEW.ID IS NULL) THEN
    NEW.ID = GEN_ID(GEN_CUSTPHONE, 1);
END^
SET TERM ; ^
