select 1;
select
 2 -- c
;
set term !! ;
select 3;!!select 4!!
