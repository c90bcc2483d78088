SET NAMES WIN1251;
SET SQL DIALECT 1;

/*
  Version 17: what an order line earned its employee, stored when its order is closed
  (EARNED, the last column of ORDSERV and ORDMAT). The trigger that fills it and the salary
  procedures that read it come in the next step; every line starts without one.
*/

ALTER TABLE ORDSERV ADD EARNED DOUBLE PRECISION;
ALTER TABLE ORDMAT ADD EARNED DOUBLE PRECISION;
