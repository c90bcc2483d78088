SET NAMES WIN1251;
SET SQL DIALECT 1;

/*
  Version 23: a vehicle has an owner (version 24 fills it for the vehicles there are and keeps
  it; the engine lets a column be written only after the transaction that made it).
  - AUTO.IDOWNER, a customer, under the constraint FK_AUTO_IDOWNER, whose index lists a
    customer's vehicles and moves them when two customers are merged.
*/

ALTER TABLE AUTO ADD IDOWNER INTEGER;
ALTER TABLE AUTO ADD CONSTRAINT FK_AUTO_IDOWNER FOREIGN KEY (IDOWNER) REFERENCES CUST;
