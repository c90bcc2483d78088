insert into t values ('it''s; ok', "a"";");
select q'{;'}', Q'(;)', q'x;'x' from t;
select a--b;
, c from t /* ; ' */;
select 'open
