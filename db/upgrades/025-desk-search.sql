SET NAMES WIN1251;
SET SQL DIALECT 1;

/*
  Version 25: the desk search.
  - the indexes it reads customers by the beginning of their upper-cased name and orders by
    their number through;
  - spDeskSearch: the customers, vehicles and orders one typed text names.
*/

/* The desk search finds a customer by the beginning of the name in any case. */
CREATE INDEX IDX_CUST_UNAME ON CUST COMPUTED BY (UPPER(CUSTNAME COLLATE PXW_CYRL));
/* The desk search finds an order by its number or its beginning. */
CREATE INDEX IDX_ORDERS_NUM ON ORDERS (NUM);

SET TERM ^ ;

/* The desk search: one text typed at the reception, whatever it is, and the customers
   (KIND 1), vehicles (KIND 2) and orders (KIND 3) it names, at most 20 of each, in that
   order of kinds (SORTKEY numbers the rows so). A text of fewer than three characters, blanks
   aside, names nothing. Each kind is found through an index:
   - a customer by a phone in any spelling, or by its last four digits or more (the reversed
     digits at the beginning of CUSTPHONE.RNORM), when the text holds nothing but a phone's
     characters; then by the name: those beginning with the text (the index of the upper-cased
     name) before those holding it elsewhere (the customers read, the shop's few thousands;
     not for a text with a digit, which is a plate's, a VIN's or a number's);
   - a vehicle by its plate or a part of it (a three-character part through AUTOREGPART, in
     the plates' normal form, fnRegNorm), then by its VIN beginning with the text (VINNORM,
     fnVinNorm), or holding it anywhere for six characters and more (the vehicles read);
     live vehicles only;
   - an order by its number, typed whole or its beginning (upper case, the Cyrillic letters
     that look like Latin ones as those; digits alone are also tried after "P-", the number
     the database gives); live orders, the newest first.
   A customer row brings the customer's phone and address; a vehicle row its make and model,
   VIN and the customer of its latest order (IDCUST, its name in DETAILS); an order row its
   date, total, state, plate and customer. */
CREATE PROCEDURE spDeskSearch (ATEXT VARCHAR(64) CHARACTER SET WIN1251)
RETURNS (KIND INTEGER, ID INTEGER, TEXT VARCHAR(128) CHARACTER SET WIN1251,
  DETAILS VARCHAR(400) CHARACTER SET WIN1251, PHONE VARCHAR(128) CHARACTER SET WIN1251,
  REG VARCHAR(20) CHARACTER SET WIN1251, CAR VARCHAR(64) CHARACTER SET WIN1251,
  VIN VARCHAR(30) CHARACTER SET WIN1251, NUM VARCHAR(20), ODATE TIMESTAMP,
  SUMM DOUBLE PRECISION, STATE VARCHAR(30), IDCUST INTEGER, IDAUTO INTEGER,
  CUSTNAME VARCHAR(128) CHARACTER SET WIN1251, SORTKEY INTEGER)
AS
  DECLARE V_TEXT VARCHAR(64) CHARACTER SET WIN1251 COLLATE PXW_CYRL;
  DECLARE V_NAME VARCHAR(64) CHARACTER SET WIN1251 COLLATE PXW_CYRL;
  DECLARE V_PHONE VARCHAR(32) CHARACTER SET WIN1251;
  DECLARE V_REG VARCHAR(32) CHARACTER SET WIN1251;
  DECLARE V_VIN VARCHAR(32) CHARACTER SET WIN1251;
  DECLARE V_NUM VARCHAR(64);
  DECLARE V_PNUM VARCHAR(64);
  DECLARE V_ADDRESS VARCHAR(1024) CHARACTER SET WIN1251;
  DECLARE V_N INTEGER;
  DECLARE V_I INTEGER;
  DECLARE V_OK BOOLEAN;
BEGIN
  V_TEXT = TRIM(ATEXT);
  IF (CHAR_LENGTH(V_TEXT) IS NULL OR CHAR_LENGTH(V_TEXT) < 3) THEN
    EXIT;
  SORTKEY = 0;

  /* Customers. */
  KIND = 1;
  V_N = 0;
  V_OK = TRUE;
  V_I = 1;
  WHILE (V_I <= CHAR_LENGTH(V_TEXT)) DO
  BEGIN
    IF (POSITION(SUBSTRING(V_TEXT FROM V_I FOR 1) IN '0123456789+-() ') = 0) THEN
      V_OK = FALSE;
    V_I = V_I + 1;
  END
  V_PHONE = IIF(V_OK, fnPhoneNorm(V_TEXT), NULL);
  IF (CHAR_LENGTH(V_PHONE) < 4) THEN
    V_PHONE = NULL;
  V_PHONE = REVERSE(V_PHONE);
  IF (V_PHONE IS NOT NULL) THEN
    FOR SELECT C.ID, C.CUSTNAME, COALESCE(NULLIF(TRIM(C.MOBI_PHONE), ''), C.HOME_PHONE), C.ADDRESS
        FROM (SELECT DISTINCT IDCUST FROM CUSTPHONE WHERE RNORM STARTING WITH :V_PHONE) P
        JOIN CUST C ON C.ID = P.IDCUST
        WHERE C.ID <> 1
        ORDER BY C.CUSTNAME || '', C.ID
        INTO :ID, :TEXT, :PHONE, :V_ADDRESS
      DO
      BEGIN
        IF (V_N >= 20) THEN
          LEAVE;
        CUSTNAME = TEXT;
        IDCUST = ID;
        DETAILS = LEFT(TRIM(COALESCE(PHONE, '') || COALESCE(', ' || NULLIF(TRIM(V_ADDRESS), ''), '')), 400);
        IF (DETAILS STARTING WITH ',') THEN
          DETAILS = TRIM(SUBSTRING(DETAILS FROM 2));
        V_N = V_N + 1;
        SORTKEY = SORTKEY + 1;
        SUSPEND;
      END
  ELSE
  BEGIN
    V_NAME = UPPER(V_TEXT);
    FOR SELECT C.ID, C.CUSTNAME, COALESCE(NULLIF(TRIM(C.MOBI_PHONE), ''), C.HOME_PHONE), C.ADDRESS
        FROM CUST C
        WHERE UPPER(C.CUSTNAME COLLATE PXW_CYRL) STARTING WITH :V_NAME
          AND C.ID <> 1
        ORDER BY C.CUSTNAME || '', C.ID
        INTO :ID, :TEXT, :PHONE, :V_ADDRESS
      DO
      BEGIN
        IF (V_N >= 20) THEN
          LEAVE;
        CUSTNAME = TEXT;
        IDCUST = ID;
        DETAILS = LEFT(TRIM(COALESCE(PHONE, '') || COALESCE(', ' || NULLIF(TRIM(V_ADDRESS), ''), '')), 400);
        IF (DETAILS STARTING WITH ',') THEN
          DETAILS = TRIM(SUBSTRING(DETAILS FROM 2));
        V_N = V_N + 1;
        SORTKEY = SORTKEY + 1;
        SUSPEND;
      END
    IF (V_N < 20 AND NOT V_TEXT SIMILAR TO '%[0-9]%') THEN
    FOR SELECT C.ID, C.CUSTNAME, COALESCE(NULLIF(TRIM(C.MOBI_PHONE), ''), C.HOME_PHONE), C.ADDRESS
        FROM CUST C
        WHERE UPPER(C.CUSTNAME COLLATE PXW_CYRL) CONTAINING :V_NAME
          AND NOT UPPER(C.CUSTNAME COLLATE PXW_CYRL) STARTING WITH :V_NAME
          AND C.ID <> 1
        ORDER BY C.CUSTNAME || '', C.ID
        INTO :ID, :TEXT, :PHONE, :V_ADDRESS
      DO
      BEGIN
        IF (V_N >= 20) THEN
          LEAVE;
        CUSTNAME = TEXT;
        IDCUST = ID;
        DETAILS = LEFT(TRIM(COALESCE(PHONE, '') || COALESCE(', ' || NULLIF(TRIM(V_ADDRESS), ''), '')), 400);
        IF (DETAILS STARTING WITH ',') THEN
          DETAILS = TRIM(SUBSTRING(DETAILS FROM 2));
        V_N = V_N + 1;
        SORTKEY = SORTKEY + 1;
        SUSPEND;
      END
  END
  PHONE = NULL;

  /* Vehicles. */
  KIND = 2;
  V_N = 0;
  V_REG = fnRegNorm(V_TEXT);
  IF (CHAR_LENGTH(V_REG) < 3 OR POSITION('%' IN V_REG) > 0 OR POSITION('_' IN V_REG) > 0) THEN
    V_REG = NULL;
  V_VIN = fnVinNorm(V_TEXT);
  IF (CHAR_LENGTH(V_VIN) < 3) THEN
    V_VIN = NULL;
  IF (V_REG IS NOT NULL) THEN
    FOR SELECT A.ID, A.REG, TRIM(COALESCE(K.MARKNAME, '') || ' ' || COALESCE(M.MODNAME, '')), A.VIN
        FROM AUTOREGPART P
        JOIN AUTO A ON A.ID = P.IDAUTO
        LEFT JOIN MARK K ON K.ID = A.MARK
        LEFT JOIN MODEL M ON M.ID = A.MODNAME
        WHERE P.PART = LEFT(:V_REG, 3)
          AND POSITION(:V_REG IN A.REGNORM) > 0
          AND COALESCE(A.DEL, 0) = 0
        ORDER BY A.REGNORM || '', A.ID
        INTO :ID, :REG, :CAR, :VIN
      DO
      BEGIN
        IF (V_N >= 20) THEN
          LEAVE;
        IDAUTO = ID;
        IDCUST = NULL;
        CUSTNAME = NULL;
        SELECT FIRST 1 O.IDCUST, C.CUSTNAME FROM ORDERS O JOIN CUST C ON C.ID = O.IDCUST
          WHERE O.IDAUTO = :ID
          ORDER BY O.CREATE_DATE DESC NULLS LAST, O.ID DESC
          INTO :IDCUST, :CUSTNAME;
        TEXT = COALESCE(NULLIF(TRIM(REG), ''), VIN, '(без номера)');
        DETAILS = LEFT(TRIM(COALESCE(NULLIF(CAR, ''), '') ||
          COALESCE(', VIN ' || NULLIF(TRIM(VIN), ''), '') ||
          COALESCE(', ' || NULLIF(TRIM(CUSTNAME), ''), '')), 400);
        IF (DETAILS STARTING WITH ',') THEN
          DETAILS = TRIM(SUBSTRING(DETAILS FROM 2));
        V_N = V_N + 1;
        SORTKEY = SORTKEY + 1;
        SUSPEND;
      END
  IF (V_VIN IS NOT NULL AND V_N < 20) THEN
    FOR SELECT A.ID, A.REG, TRIM(COALESCE(K.MARKNAME, '') || ' ' || COALESCE(M.MODNAME, '')), A.VIN
        FROM AUTO A
        LEFT JOIN MARK K ON K.ID = A.MARK
        LEFT JOIN MODEL M ON M.ID = A.MODNAME
        WHERE A.VINNORM STARTING WITH :V_VIN
          AND (:V_REG IS NULL OR POSITION(:V_REG IN COALESCE(A.REGNORM, '')) = 0)
          AND COALESCE(A.DEL, 0) = 0
        ORDER BY A.REGNORM || '', A.ID
        INTO :ID, :REG, :CAR, :VIN
      DO
      BEGIN
        IF (V_N >= 20) THEN
          LEAVE;
        IDAUTO = ID;
        IDCUST = NULL;
        CUSTNAME = NULL;
        SELECT FIRST 1 O.IDCUST, C.CUSTNAME FROM ORDERS O JOIN CUST C ON C.ID = O.IDCUST
          WHERE O.IDAUTO = :ID
          ORDER BY O.CREATE_DATE DESC NULLS LAST, O.ID DESC
          INTO :IDCUST, :CUSTNAME;
        TEXT = COALESCE(NULLIF(TRIM(REG), ''), VIN, '(без номера)');
        DETAILS = LEFT(TRIM(COALESCE(NULLIF(CAR, ''), '') ||
          COALESCE(', VIN ' || NULLIF(TRIM(VIN), ''), '') ||
          COALESCE(', ' || NULLIF(TRIM(CUSTNAME), ''), '')), 400);
        IF (DETAILS STARTING WITH ',') THEN
          DETAILS = TRIM(SUBSTRING(DETAILS FROM 2));
        V_N = V_N + 1;
        SORTKEY = SORTKEY + 1;
        SUSPEND;
      END
  IF (CHAR_LENGTH(V_VIN) >= 6 AND V_N < 20) THEN
    FOR SELECT A.ID, A.REG, TRIM(COALESCE(K.MARKNAME, '') || ' ' || COALESCE(M.MODNAME, '')), A.VIN
        FROM AUTO A
        LEFT JOIN MARK K ON K.ID = A.MARK
        LEFT JOIN MODEL M ON M.ID = A.MODNAME
        WHERE POSITION(:V_VIN IN A.VINNORM) > 1
          AND (:V_REG IS NULL OR POSITION(:V_REG IN COALESCE(A.REGNORM, '')) = 0)
          AND COALESCE(A.DEL, 0) = 0
        ORDER BY A.REGNORM || '', A.ID
        INTO :ID, :REG, :CAR, :VIN
      DO
      BEGIN
        IF (V_N >= 20) THEN
          LEAVE;
        IDAUTO = ID;
        IDCUST = NULL;
        CUSTNAME = NULL;
        SELECT FIRST 1 O.IDCUST, C.CUSTNAME FROM ORDERS O JOIN CUST C ON C.ID = O.IDCUST
          WHERE O.IDAUTO = :ID
          ORDER BY O.CREATE_DATE DESC NULLS LAST, O.ID DESC
          INTO :IDCUST, :CUSTNAME;
        TEXT = COALESCE(NULLIF(TRIM(REG), ''), VIN, '(без номера)');
        DETAILS = LEFT(TRIM(COALESCE(NULLIF(CAR, ''), '') ||
          COALESCE(', VIN ' || NULLIF(TRIM(VIN), ''), '') ||
          COALESCE(', ' || NULLIF(TRIM(CUSTNAME), ''), '')), 400);
        IF (DETAILS STARTING WITH ',') THEN
          DETAILS = TRIM(SUBSTRING(DETAILS FROM 2));
        V_N = V_N + 1;
        SORTKEY = SORTKEY + 1;
        SUSPEND;
      END
  REG = NULL;
  CAR = NULL;
  VIN = NULL;

  /* Orders. */
  KIND = 3;
  V_N = 0;
  V_NUM = fnVinNorm(V_TEXT);
  V_PNUM = NULL;
  IF (V_NUM SIMILAR TO '[0-9]+') THEN
    V_PNUM = 'P-' || V_NUM;
  FOR SELECT O.ID, O.NUM, O.CREATE_DATE, O.SUMORDER, S.STATENAME, O.IDCUST, C.CUSTNAME,
        O.IDAUTO, A.REG
      FROM ORDERS O
      LEFT JOIN CUST C ON C.ID = O.IDCUST
      LEFT JOIN AUTO A ON A.ID = O.IDAUTO
      LEFT JOIN OSTATE S ON S.ID = O.IDSTATUS
      WHERE (O.NUM STARTING WITH :V_NUM OR O.NUM STARTING WITH :V_PNUM)
        AND COALESCE(O.DEL, 0) = 0
      ORDER BY O.CREATE_DATE + 0 DESC NULLS LAST, O.ID + 0 DESC
      INTO :ID, :NUM, :ODATE, :SUMM, :STATE, :IDCUST, :CUSTNAME, :IDAUTO, :REG
  DO
  BEGIN
    IF (V_N >= 20) THEN
      LEAVE;
    TEXT = NUM;
    DETAILS = LEFT(TRIM(COALESCE(NULLIF(TRIM(REG), ''), '') ||
      COALESCE(', ' || NULLIF(TRIM(CUSTNAME), ''), '')), 400);
    IF (DETAILS STARTING WITH ',') THEN
      DETAILS = TRIM(SUBSTRING(DETAILS FROM 2));
    V_N = V_N + 1;
    SORTKEY = SORTKEY + 1;
    SUSPEND;
  END
END^

SET TERM ; ^
