-- The dialect's own rules where the engines left to themselves part ways:
-- Null in ORDER BY, TOP n with ties, long & chains, whole numbers past 15
-- digits, untyped Null inside expressions, Left/Right/Mid with positions that
-- are not whole or out of range, CStr of yes/no, constants in GROUP BY and the
-- case of texts in a UNION's order. Each statement is of the kind the programs
-- send, over the seeded account set. (One department draws one item at two
-- prices: the department summary below is ordered by the quantity as well, so
-- its order is complete.)

-- name: an employee leaves his department
-- setup
update YG set BMID = Null where ID = 12

-- name: requisition summary by department: the rows without a department come first
select * from(select 1 as flag,BMID,MC,'' as BMMC,BH,PM,GG,DW,D.DJ,D.SL,JE from ( SELECT '领料' as LX,C.ID as BMID,Y.BH as YGBH,Y.XM,C.MC,M.JSR, d.ZBID,M.RQ, M.DJBH AS DH, D.HPID,H.BH,H.PM,H.GG,H.DW,D.SL,D.DJ,D.SL*D.DJ as JE,M.BZ,TypeName  from ((((llzb M left join LL  D on M.Id=d.ZBID) left join  HP H on D.HPID=H.ID) left join YG Y on M.YGID=Y.ID) left join  BM C  on Y.BMID = C.ID) left join Pub_ItemType L on H.HPLBID=L.ItemType  where uFlag=1 and M.RQ >=45292 and M.RQ <=45382.9999884259) a union all select 0 as flag,BMID,MC,MC as BMMC,'','小计','','','',sum(sl),sum(je) from ( SELECT '领料' as LX,C.ID as BMID,Y.BH as YGBH,Y.XM,C.MC,M.JSR, d.ZBID,M.RQ, M.DJBH AS DH, D.HPID,H.BH,H.PM,H.GG,H.DW,D.SL,D.DJ,D.SL*D.DJ as JE,M.BZ,TypeName  from ((((llzb M left join LL  D on M.Id=d.ZBID) left join  HP H on D.HPID=H.ID) left join YG Y on M.YGID=Y.ID) left join  BM C  on Y.BMID = C.ID) left join Pub_ItemType L on H.HPLBID=L.ItemType  where uFlag=1 and M.RQ >=45292 and M.RQ <=45382.9999884259) a group by BMID,MC union all select -1 as flag,0,'' as MC,'','','合计','','','',sum(sl),sum(je) from ( SELECT '领料' as LX,C.ID as BMID,Y.BH as YGBH,Y.XM,C.MC,M.JSR, d.ZBID,M.RQ, M.DJBH AS DH, D.HPID,H.BH,H.PM,H.GG,H.DW,D.SL,D.DJ,D.SL*D.DJ as JE,M.BZ,TypeName  from ((((llzb M left join LL  D on M.Id=d.ZBID) left join  HP H on D.HPID=H.ID) left join YG Y on M.YGID=Y.ID) left join  BM C  on Y.BMID = C.ID) left join Pub_ItemType L on H.HPLBID=L.ItemType  where uFlag=1 and M.RQ >=45292 and M.RQ <=45382.9999884259) a)a  order by BMID,flag,bh,SL

-- name: employees by department, the newest department first
select XM, BMID from YG order by BMID desc, BH

-- name: a second receipt of the item at the latest receipt's time
-- setup
insert into Inv_ItemList(RQ,BillType,Flag,DJBH,HPID,SL,DJ,CBDJ,JE,CKID) select top 1 RQ, BillType, Flag, 'CS2024039999', HPID, SL, DJ + 1, CBDJ + 1, JE, CKID from Inv_ItemList where BillType='CS' and hpid =1 order by rq desc, DJBH

-- name: last purchase price: both receipts of the latest time
-- order: none
select top 1 dj From Inv_ItemList  where BillType='CS'  and hpid =1 order by rq desc

-- name: the smallest requisition line, with the lines tied with it
-- order: none
select top 1 ZBID, HH, SL from LL order by SL

-- name: the first department of each distinct parent
select distinct top 2 ParentCode from BM order by ParentCode

-- name: a memo of many lines, as a restore writes it
-- setup
insert into AppSelect(DATASET,FIELDNAME,AUTOUPDATE,DATASELECT,DefaultRow) Values('pTest','MEMO',0,'第1行' & chr(13) & chr(10) & '第2行' & chr(13) & chr(10) & '第3行' & chr(13) & chr(10) & '第4行' & chr(13) & chr(10) & '第5行' & chr(13) & chr(10) & '第6行' & chr(13) & chr(10) & '第7行' & chr(13) & chr(10) & '第8行' & chr(13) & chr(10) & '第9行' & chr(13) & chr(10) & '第10行' & chr(13) & chr(10) & '第11行' & chr(13) & chr(10) & '第12行' & chr(13) & chr(10) & '第13行' & chr(13) & chr(10) & '第14行' & Null & '',0)

-- name: the memo read back
select DATASELECT, len(DATASELECT) as n from AppSelect where DATASET = 'pTest'

-- name: whole numbers past fifteen digits
select 1234567890123456 as a, 9223372036854775807 as b, -9223372036854775808 as c, 1234567890123456 & '' as d from BM where ID = 1

-- name: Null negated
-- order: none
select -Null as a from ZH

-- name: a date plus the month of Null
select ID, RQ + month(Null) as d from LLZB order by ID

-- name: the sum of Null
select sum(Null) as s, max(Null) as m, count(Null) as n from HP

-- name: Nz of two Nulls compared with a number
-- expect: empty
select ID from ZH where nz(Null, Null) = ID

-- name: Left, Right and Mid with positions that are not whole
select BH, mid(BH, 2.675) as a, left(PM, 1.5) as b, right(BH, 2.5) as c, mid(PM, 1.5, 2.5) as d from HP where ID <= 4 order by ID

-- name: Left with a negative length
-- expect: error invalid procedure call or argument: Left
select left(PM, -1) as a from HP

-- name: Mid from position 0
-- expect: error invalid procedure call or argument: Mid
select mid(PM, 0, 2) as a from HP

-- name: Right with a negative length
-- expect: error invalid procedure call or argument: Right
select right(PM, -0.6) as a from HP

-- name: CStr of a yes/no value
select ID, cstr(YHL) as a, cstr(ID > 1) as b from ZH order by ID

-- name: a constant among the grouped items
select ' x ' as k, BMID, count(*) as n from YG group by ' x ', BMID order by BMID

-- name: a UNION of texts ordered without regard to case
select 'Abc' as k from BM where ID = 1 union select 'a%b' from BM where ID = 1 union select 'abd' from BM where ID = 1 order by k
