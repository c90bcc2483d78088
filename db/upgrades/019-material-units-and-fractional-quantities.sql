SET NAMES WIN1251;
SET SQL DIALECT 1;

/*
  Materials counted in units of measure, to three decimals: 1.5 l of oil is billed and
  written off as 1.5. The stock on hand, the stock lines' and the order lines' quantities
  become DOUBLE PRECISION (the whole numbers stored stay as they are; a FLOAT holds a
  quantity to seven digits only). A material gets its UNIT ("шт" for every material there
  is) and PRICEBUY, the purchase price of its latest delivery, which the next step fills and
  keeps; the index walks a material's stock lines from the newest. The triggers and
  procedures that use them come in the next step.
*/

ALTER TABLE MAT ALTER COLUMN QUANTITY TYPE DOUBLE PRECISION;
ALTER TABLE STORE ALTER COLUMN QUANTITY TYPE DOUBLE PRECISION;
ALTER TABLE ORDMAT ALTER COLUMN OCNT TYPE DOUBLE PRECISION;
ALTER TABLE MAT ADD UNIT VARCHAR(10) CHARACTER SET WIN1251 DEFAULT 'шт' NOT NULL;
ALTER TABLE MAT ADD PRICEBUY DOUBLE PRECISION;
CREATE DESCENDING INDEX IDX_STORE_IDMAT_NEWEST ON STORE (IDMAT, ID);
