insert into t values ('Привет; мир'); -- комментарий; ещё
/* тест */ select "Ёлка" from t;
set term Ж ;
select 1Ж
