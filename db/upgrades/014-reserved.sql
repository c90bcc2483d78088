SET NAMES WIN1251;
SET SQL DIALECT 1;

/*
  Version 14: no change. The number is held for a step made on another branch; that
  step's own file takes its place when the branches are joined, and this one goes.
*/
