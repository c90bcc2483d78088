-- head ;
/* block ;
*/ select 1 /*/ ; */ ;
;
  ;
-- only
;
select 2 -- tail