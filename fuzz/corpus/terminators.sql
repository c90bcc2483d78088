set term !! ;
select 1!!set term ^^ !!select 2^^^
set term abcdefghijklmnopqrstuvwxyz0123456789 ^^
select 3 abcdefghijklmnopqrstuvwxyz01234
set term ^-- ;
set term ; ^^
