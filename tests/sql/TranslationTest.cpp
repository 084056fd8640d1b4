// Statements of the original dialect translated and run for real on SQLite and
// on PostgreSQL (when QV_TEST_PG names a server): both engines must give the
// results the original engine gives, under the same column names.
#include "TestCatalog.h"
#include "TestEngines.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace qv::sql;
using namespace qv::sql::test;

namespace {

// The fixture, written in the original dialect and loaded through the translator.
const char *const kFixture[] = {
    "insert into Pub_ItemType(ItemType, TypeName, ParentCode, ZT) values (1, '文具', 0, false)",
    "insert into HP(ID,BH,PM,ZT,JJ,HPLBID,SX,CKID) values (1,'A001','钢笔',false,2.5,1,0,1)",
    "insert into HP(ID,BH,PM,ZT,JJ,HPLBID,SX,CKID) values (2,'abc1','铅笔',true,1,1,5,1)",
    "insert into HP(ID,BH,PM,ZT,JJ,HPLBID,SX,CKID) values (3,'B002','纸',0,0.5,1,0,2)",
    "insert into GYS(ID,BH,MC,ZT,QMJE,YXJE) values (1,'G01','供应商甲',false,500,200)",
    "insert into GYS(ID,BH,MC,ZT,QMJE,YXJE) values (2,'G02','供应商乙',false,0,0)",
    "insert into SFKFS(ID,MC,ZHID) values (1,'现金',1)",
    "insert into CK(ID,MC,BMID) values (1,'总仓',1)",
    "insert into BM(ID,ParentCode,MC,JE) values (1,0,'办公室',0)",
    "insert into YG(ID,BH,XM,BMID,CSRQ,YWYBZ) values (1,'001','张三',1,#1990-03-05#,true)",
    "insert into CGSHZB(ID,DJBH,RQ,JE,GYSID,CKID,SFKFSID,uFlag) values (1,'CS2024010001',#2024-01-15#,100,1,1,1,1)",
    "insert into CGSHZB(ID,DJBH,RQ,JE,GYSID,CKID,SFKFSID,uFlag) values (2,'CS2024020001','2024-02-03',50,2,1,9,1)",
    "insert into CGSHZB(ID,DJBH,RQ,JE,GYSID,CKID,SFKFSID,uFlag) values (3,'CS2024030001',45352,10,7,1,1,0)",
    "insert into CGSH(ZBID,HH,RQ,HPID,SL,DJ,SRCNO,SRCSEQ,NZK,NSL) values (1,1,#2024-01-15#,1,10,2.5,'CD2024010001',1,1,17)",
    "insert into CGSH(ZBID,HH,RQ,HPID,SL,DJ,NZK,NSL) values (1,2,#2024-01-15#,2,5,1,1,0)",
    "insert into CGSH(ZBID,HH,RQ,HPID,SL,DJ,SRCNO,SRCSEQ,NZK,NSL) values (2,1,#2024-02-03#,1,4,2.5,'CD2024010001',1,1,0)",
    "insert into CGDD(ZBID,HH,HPID,SL,DJ,DJBH) values (1,1,1,20,2.5,'CD2024010001')",
    "insert into CGDD(ZBID,HH,HPID,SL,DJ,DJBH) values (1,2,3,7,0.5,'CD2024010001')",
    "insert into LL(ZBID,HH,HPID,SL,DJ) values (1,1,1,3,2.5)",
    "insert into LL(ZBID,HH,HPID,SL,DJ) values (1,2,1,1,2.5)",
    "insert into XSKDZB(ID,DJBH,RQ,SKQX,JE) values (1,'XS2024010001',#2024-01-30#,5,10)",
    "insert into AppUser(ID,uCode,uName,uPassword) values (1,'SYS','系统管理员','x')",
    "insert into AppUser(ID,uCode,uName,uPassword) values (2,'u1','张三','y')",
    // Movements around the end of 2024-01-15 (day number 45306).
    "insert into Inv_ItemList(ID,RQ,BillType,Flag,HPID,SL,DJ,CKID) values (1,#2024-01-14 23:00:00#,'CS',1,1,10,2.5,1)",
    "insert into Inv_ItemList(ID,RQ,BillType,Flag,HPID,SL,DJ,CKID) values (2,#2024-01-15#,'CS',1,1,5,2.5,1)",
    "insert into Inv_ItemList(ID,RQ,BillType,Flag,HPID,SL,DJ,CKID) values (3,#2024-01-15 10:30:00#,'LL',-1,1,2,2.5,1)",
    "insert into Inv_ItemList(ID,RQ,BillType,Flag,HPID,SL,DJ,CKID) values (4,45306.9999884259,'LL',-1,1,1,2.5,1)",
    "insert into Inv_ItemList(ID,RQ,BillType,Flag,HPID,SL,DJ,CKID) values (5,#2024-01-16#,'CS',1,1,100,2.5,1)",
    "insert into Inv_ItemList(ID,RQ,BillType,Flag,HPID,SL,DJ,CKID) values (6,'2024-01-15 12:00:00','CS',1,1,1000,3,2)",
};

// One case of the parameterised suite: a statement in the original dialect and what every engine
// must return for it.
struct Case {
    // Also used as the test name's suffix, so it must be unique and consist of letters, digits and
    // underscores only.
    const char *name;
    // Database::run translates it separately for each engine.
    const char *statement;
    // Compared with Rows::columns joined by commas, for example "DJBH,aGYSMC,aSFKFSMC".
    const char *columns; // result column names, joined by ","
    // Compared with Rows::text(); an empty string expects no rows.
    const char *rows;    // values by "|", rows by newline
};

// gtest finds this by argument-dependent lookup when it prints a Case, so failures show the case
// name instead of the raw struct bytes.
void PrintTo(const Case &c, std::ostream *os) { *os << c.name; }

// Expected values are worked out from kFixture. EndOfDayStock sums flag*sl for item 1 in store 1
// up to the end-of-day bound: IDs 1 to 4 give 10 + 5 - 2 - 1 = 12, while ID 5 lies on the next day
// and ID 6 is in store 2. BetweenSameDayIsMidnightOnly keeps only ID 2, stored at exactly
// midnight. TopWithTies counts 2 because IDs 3 and 4 share the lowest Flag, -1, and
// TopWithTiesDescending counts the four rows with Flag 1.
const Case kCases[] = {
    // The end-of-day bound takes every movement of the day, whatever its time.
    {"EndOfDayStock", "select sum(flag*sl) as qty From Inv_ItemList  where 1=1  and hpid =1 and RQ <= 45306.9999884259 and CKID = 1",
     "qty", "12"},
    {"EndOfDayRows", "select ID from Inv_ItemList where RQ <= 45306.9999884259 and RQ >= 45306 order by ID", "ID", "2\n3\n4\n6"},
    {"BetweenSameDayIsMidnightOnly", "select ID from Inv_ItemList where RQ between #2024-01-15# and #2024-01-15# order by ID",
     "ID", "2"},
    {"DateText", "select ID from Inv_ItemList where RQ > '2024-01-15 12:00' order by ID", "ID", "4\n5"},
    // TOP n in each branch of a UNION.
    {"TopPerUnionBranch", " select top 1 1 from CGSH where hpid = 1 union  select top 1 1 from LL where hpid = 1", "Expr1000", "1"},
    {"TopPerUnionBranchAll", "select top 1 HH from CGSH where ZBID = 1 and HH = 2 union all select top 1 HH from LL where ZBID = 1 order by 1",
     "HH", "1\n2"},
    {"TopInsideDerivedUnion", "select count(*) as n from (select top 2 ID from Inv_ItemList union all select top 1 ID from HP) x",
     "n", "3"},
    {"TopWithOrder", "select top 1 dj From Inv_ItemList  where BillType='CS'  and hpid =1 order by rq desc", "DJ", "2.5"},
    // The comma-and-join form with inner and left joins.
    {"CommaAndJoin", "select Z.DJBH, K.MC as aGYSMC, S.MC as aSFKFSMC from CGSHZB Z, GYS K, SFKFS S, Z inner join K on Z.GYSID = K.ID, "
                     "Z left join S on Z.SFKFSID = S.ID order by Z.DJBH",
     "DJBH,aGYSMC,aSFKFSMC", "CS2024010001|供应商甲|现金\nCS2024020001|供应商乙|NULL"},
    {"CommaAndJoinStar", "select Z.*, iif(Z.ZT,'是','否') as aZT from CGDDZB Z, GYS K, Z inner join K on Z.GYSID = K.ID", "ID,DJBH,RQ,JE,GYSID,JHRQ,ZT,uFlag,aZT", ""},
    // Select-list aliases reused by later items.
    {"ReusedAlias", "select M.HH, (select sum(SL) from CGSH where SRCNO=M.DJBH and SRCSEQ=M.HH) as aSHSL, (M.SL - aSHSL) as aMSSL, "
                    "iif(M.SL > aSHSL, M.SL - aSHSL, 0) as aLeft from CGDD M where ZBID = 1 order by M.HH",
     "HH,aSHSL,aMSSL,aLeft", "1|14|6|6\n2|NULL|NULL|0"},
    {"ReusedAliasOfFormat", "select val(format(JE, '0.00')) as JEA, JEA * 2 as JEB from CGSHZB where ID = 1", "JEA,JEB", "100|200"},
    // switch gives Null when no condition holds.
    {"SwitchWithoutMatch", "select ID, switch(ID=1,'one',ID=2,'two') as s from HP order by ID", "ID,s", "1|one\n2|two\n3|NULL"},
    // Yes/no columns.
    {"IifOnYesNo", "select BH, iif(ZT,'是','否') as aZT from HP order by BH", "BH,aZT", "A001|否\nabc1|是\nB002|否"},
    {"NotYesNo", "select BH from HP where not ZT order by BH", "BH", "A001\nB002"},
    {"YesNoEqualsFalse", "select BH from HP where ZT = false order by BH", "BH", "A001\nB002"},
    {"YesNoEqualsZero", "select BH from HP where ZT = 0 and 0 = ZT order by BH", "BH", "A001\nB002"},
    {"YesNoNotZero", "select BH from HP where ZT <> 0", "BH", "abc1"},
    {"YesNoMinusOne", "select BH from HP where ZT = -1 and ZT = true", "BH", "abc1"},
    {"YesNoAsNumber", "select sum(ZT) as n, min(ZT + 0) as m from HP", "n,m", "-1|-1"},
    {"YesNoValue", "select ZT from HP where ID = 2", "ZT", "true"},
    // Format and Val with the number patterns the programs use.
    {"ValFormat", "select val(format(2.345,'0.00')) as v", "v", "2.35"},
    {"FormatPatterns", "select format(1234.5,'#,##0.00') as a, format(0.125,'0.0%') as b, format(-2.5,'0') as c, "
                       "format(3,'#.##') as d, format(0.5,'#.00') as e, format(2.675, 'Fixed') as f",
     "a,b,c,d,e,f", "1,234.50|12.5%|-3|3.|.50|2.68"},
    {"FormatDate", "select format(RQ, 'yyyy-mm') as m, format(RQ, 'yyyy年m月d日') as n from CGSHZB where ID = 1", "m,n",
     "2024-01|2024年1月15日"},
    {"ValOfTexts", "select val(' 12.5kg') as a, val('abc') as b, val('-3e2x') as c, val(Null) as d", "a,b,c,d", "12.5|0|-300|NULL"},
    // The month taken from the text form of a date.
    {"MonthFromDateText", "select Right(left(z.rq,7),2)+ '月' as m from CGSHZB z order by z.ID", "m", "01月\n02月\n03月"},
    {"LeftOfDateTime", "select left(RQ, 16) as t from Inv_ItemList where ID = 3", "t", "2024-01-15 10:30"},
    {"DateParts", "select year(RQ) as y, month(RQ) as m, day(RQ) as d, weekday(RQ) as w from CGSHZB where ID = 1", "y,m,d,w",
     "2024|1|15|2"},
    {"YearMonthFilter", "select count(*) as n from CGSHZB where Year(RQ) = 2024 and Month(RQ) = 1", "n", "1"},
    {"DatePlusDays", "select D.RQ+D.SKQX as aSKQX, D.RQ - 30 as b, #2024-03-01# - D.RQ as c from XSKDZB D", "aSKQX,b,c",
     "2024-02-04|2023-12-31|31"},
    // Texts compare without regard to case.
    {"CaseInsensitiveEquals", "select uName from AppUser where uCode='sys'", "uName", "系统管理员"},
    {"CaseInsensitiveLike", "select BH from HP where BH like 'ABC%'", "BH", "abc1"},
    {"CaseInsensitiveComputed", "select BH from HP where BH + '' = 'ABC1' and 'x' = 'X'", "BH", "abc1"},
    {"CaseInsensitiveIn", "select count(*) as n from HP where BH in ('a001', 'B002')", "n", "2"},
    // / always divides as doubles, \ and Mod work on whole numbers.
    {"Division", "select 7/2 as a, 7\\2 as b, 7 mod 3 as c, ID/2 as d, ID\\2 as e, 7.5\\2 as f from HP where ID = 3", "a,b,c,d,e,f",
     "3.5|3|1|1.5|1|4"},
    // Concatenation and Null.
    {"Concatenation", "select BH & Null as a, Null & Null as b, ID & '' as c, BH + Null as d, (BH+'_'+PM) as e from HP where ID = 1",
     "a,b,c,d,e", "A001|NULL|1|NULL|A001_钢笔"},
    {"IsNullNextId", "select iif(isnull(max(ID)), 1, max(ID)+1) as n from HP where ID > 100", "n", "1"},
    {"NextId", "select iif(isnull(max(ID)), 1, max(ID)+1) from HP where ID > 0", "Expr1000", "4"},
    // A UNION's columns meet on one type.
    {"UnionTypes", "select 1 as flag, JJ from HP where ID = 1 union all select 0, '' from HP where ID = 1 order by flag",
     "flag,JJ", "0|\n1|2.5"},
    {"UnionOfStarAndValues", "select * from SFKFS union all select 2, 'x', 0 from HP where ID = 1 order by ID", "ID,MC,ZHID",
     "1|现金|1\n2|x|0"},
    {"GroupedDerived", "select MC, sum(SL) as SL, sum(val(Format(SL*DJ, '0.00'))) as JE from (select K.MC, D.SL, D.DJ from CGSHZB M, "
                       "CGSH D, GYS K where M.ID = D.ZBID and M.GYSID = K.ID) a group by MC order by MC",
     "MC,SL,JE", "供应商乙|4|10\n供应商甲|15|30"},
    {"DuplicateNames", "select * from GYS K, SFKFS S where K.ID = 1", "K.ID,BH,K.MC,DQID,QMJE,YXJE,ZT,S.ID,S.MC,ZHID",
     "1|G01|供应商甲|NULL|500|200|false|1|现金|1"},
    {"DerivedWithDuplicates", "select X.BH, X.[S.MC] from (select * from GYS K, SFKFS S where K.ID = 2) X", "BH,S.MC",
     "G02|现金"},
    {"SubqueryCompare", "select TypeName from Pub_ItemType where ItemType = (select HPLBID from HP where ID = 1)", "TypeName", "文具"},
    {"TaxAmount", "select SL*DJ*NZK*(1+NSL/100) as JE from CGSH where ZBID = 1 and HH = 1", "JE", "29.25"},
    {"SubtotalRows", "select * from (select 1 as flag, GYSID, D.SL, JE from (select M.GYSID, D.SL, D.SL*D.DJ as JE from CGSHZB M, CGSH D "
                     "where M.ID = D.ZBID) a union all select 0 as flag, GYSID, sum(SL), sum(JE) from (select M.GYSID, D.SL, D.SL*D.DJ as JE "
                     "from CGSHZB M, CGSH D where M.ID = D.ZBID) a group by GYSID union all select -1, 0, sum(SL), sum(JE) from (select "
                     "M.GYSID, D.SL, D.SL*D.DJ as JE from CGSHZB M, CGSH D where M.ID = D.ZBID) a) a order by GYSID, flag, SL",
     "flag,GYSID,SL,JE", "-1|0|19|40\n0|1|15|30\n1|1|5|5\n1|1|10|25\n0|2|4|10\n1|2|4|10"},
    {"TextFunctionsOnColumns", "select left(BH, 2) as a, right(PM, 1) as b, len(BH) as c, mid(BH, 2, 2) as d, ucase(BH) as e, "
                               "instr(BH, 'C') as f from HP where ID = 2",
     "a,b,c,d,e,f", "ab|笔|4|bc|ABC1|3"},
    // Case-sensitive order would put "abc1" last.
    {"DistinctOrderedByComputedText", "select distinct BH & '' as k from HP order by BH & ''", "k", "A001\nabc1\nB002"},
    {"UnionIgnoresCaseOfComputedTexts", "select count(*) as n from (select BH & '' as k from HP where ID = 2 union "
                                        "select ucase(BH) from HP where ID = 2 union select BH from HP where ID = 2) a",
     "n", "1"},
    {"NoFrom", "select 1 as a, 'x' as b, #2024-01-15# as c, true as d, Null as e", "a,b,c,d,e", "1|x|2024-01-15|true|NULL"},
    // Null sorts first ascending and last descending, on every engine.
    {"NullsFirstAscending", "select ZBID, HH, SRCNO from CGSH order by SRCNO, ZBID, HH", "ZBID,HH,SRCNO",
     "1|2|NULL\n1|1|CD2024010001\n2|1|CD2024010001"},
    {"NullsLastDescending", "select ZBID, HH from CGSH order by SRCNO desc, ZBID desc, HH", "ZBID,HH", "2|1\n1|1\n1|2"},
    {"NullSubtotalRowOfUnion", "select SRCNO, sum(SL) as s from CGSH group by SRCNO union all select Null, sum(SL) from CGSH "
                               "order by SRCNO desc, s",
     "SRCNO,s", "CD2024010001|14\nNULL|5\nNULL|19"},
    // TOP n over an order gives the rows tied with the n-th as well.
    {"TopWithTies", "select count(*) as a from (select top 1 ID from Inv_ItemList order by Flag) x", "a", "2"},
    {"TopWithTiesDescending", "select count(*) as a from (select top 2 ID from Inv_ItemList order by Flag desc) x", "a", "4"},
    {"TopWithTiesAcrossKeys", "select top 3 Flag, HPID from Inv_ItemList order by Flag, HPID", "Flag,HPID",
     "-1|1\n-1|1\n1|1\n1|1\n1|1\n1|1"},
    {"TopWithTiesGrouped", "select count(*) as a from (select top 1 BillType from Inv_ItemList group by BillType "
                           "order by count(*) mod 2) x",
     "a", "2"},
    {"TopWithTiesDistinct", "select count(*) as a from (select distinct top 1 Flag, CKID from Inv_ItemList order by Flag desc) x",
     "a", "2"},
    {"TopCountsDistinctRows", "select distinct top 2 Flag from Inv_ItemList order by Flag desc", "Flag", "1\n-1"},
    {"TopWithTiesOnText", "select count(*) as a from (select top 1 ZBID from CGSH order by SRCNO desc) x", "a", "2"},
    {"TopWithTiesOfStar", "select top 1 * from SFKFS order by MC", "ID,MC,ZHID", "1|现金|1"},
    {"TopWithoutOrderIsALimit", "select count(*) as a from (select top 2 ID from Inv_ItemList) x", "a", "2"},
    // Whole numbers keep every digit, past a double's 15 as far as 64 bits go.
    {"BigIntegerLiterals", "select 1234567890123456 as a, 9223372036854775807 as b, -9223372036854775808 as c, "
                           "(1234567890123456 & '') as d, 1234567890123456 + 1 as e",
     "a,b,c,d,e", "1234567890123456|9223372036854775807|-9223372036854775808|1234567890123456|1234567890123457"},
    // An untyped Null inside an expression is Null.
    {"NullInExpressions", "select -Null as a, RQ + month(Null) as b, nz(Null, Null) as c, cstr(Null) as d, Null + Null as e, "
                          "Null & Null & Null as f, Null & 'x' & Null as g, Null ^ 2 as h from CGSHZB where ID = 1",
     "a,b,c,d,e,f,g,h", "NULL|NULL|NULL|NULL|NULL|NULL|x|NULL"},
    {"NullAggregates", "select sum(Null) as a, max(Null) as b, count(Null) as c from HP", "a,b,c", "NULL|NULL|0"},
    {"NullComparedWithColumn", "select count(*) as n from HP where nz(Null, Null) = ID or Null like BH", "n", "0"},
    // CStr of a yes/no value is its number: true is -1.
    {"CstrOfYesNo", "select cstr(ZT) as a, cstr(ZT = false) as b from HP where ID = 2", "a,b", "-1|0"},
    // A constant among the GROUP BY items groups nothing apart; a number is no column position.
    {"ConstantInGroupBy", "select ' x ' as k, count(*) as n from HP group by ' x ', ZT order by count(*)", "k,n", " x |1\n x |2"},
    {"NumberInGroupBy", "select count(*) as n from HP group by 1", "n", "3"},
    {"ConstantGroupOfNoRows", "select count(*) as n from HP where ID > 9 group by 'x'", "n", ""},
    // The texts of a UNION sort without regard to case.
    {"UnionOrderIgnoresCase", "select 'Abc' as k from HP where ID = 1 union select 'a%b' from HP where ID = 1 order by k", "k",
     "a%b\nAbc"},
    {"UnionAllOrderIgnoresCase", "select BH & '' as k from HP union all select 'a%b' from HP where ID = 1 order by 1", "k",
     "a%b\nA001\nabc1\nB002"},
    // A constant in ORDER BY orders nothing, one that the engine folds too
    // ("x and false"); a number past the items is no column position.
    {"ConstantsInOrderBy", "select ID from HP order by 'x', (ZT and false), Null, ID desc", "ID", "3\n2\n1"},
    {"ConstantOrderOfDistinct", "select distinct ZT from HP order by 'x', ZT, Null", "ZT", "false\ntrue"},
    {"TopOverConstantOrder", "select count(*) as n from (select top 1 ID from HP order by 'x') x", "n", "3"},
    {"ColumnNumberOfTop", "select count(*) as n from (select top 1 ID, 0 as z from HP order by 2) x", "n", "3"},
    {"FoldedConditionInGroupBy", "select (ZT and false) as g, count(*) as n from HP group by (ZT and false)", "g,n", "false|3"},
    // Values of BETWEEN and IN meet on one type, a Null value too.
    {"BetweenNumberAndDate", "select count(*) as n from HP where 45306 between 1 and #2024-01-15# and Null between 3 and #2024-01-15#",
     "n", "0"},
    {"BetweenNumberAndDateHolds", "select count(*) as n from HP where 45306 between 1 and #2024-01-15#", "n", "3"},
    {"NullInListOfDates", "select count(*) as n from HP where nz(Null, Null) in (Null, #2024-01-15#) or iif(ZT, Null, Null) in (#2024-01-15#)",
     "n", "0"},
    {"BetweenYesNoAndNumbers", "select count(*) as n from HP where 0 between (1 = 1 + 0) and abs(2.5)", "n", "3"},
    // A branch that is always Null takes the type of the others.
    {"NullBranchOfDateCase", "select iif(ZT, iif(ZT, Null, Null), #2023-12-31#) - 1 as d from HP order by ID", "d",
     "2023-12-30\nNULL\n2023-12-30"},
    {"NullColumnOfUnionBranch", "select iif(ZT, Null, Null) as d from HP where ID = 2 union all select RQ from CGSHZB where ID = 1 order by 1",
     "d", "NULL\n2024-01-15"},
    {"NullOfExpressionCompared", "select count(*) as n from HP where -Null <= (Null = Null + 0) or month(nz(Null, Null)) = 1", "n", "0"},
    // IN over a sub-query: a date meets day numbers, a Null column takes the
    // value's type, computed texts compare without regard to case.
    {"InQueryOfDayNumbers", "select count(*) as n from CGSHZB where RQ in (select 45306 from HP)", "n", "1"},
    {"InQueryOfNulls", "select count(*) as n from HP where 1 in (select Null from HP) or iif(ZT, Null, Null) in (select #2024-01-15# from HP)",
     "n", "0"},
    {"InQueryOfComputedTexts", "select count(*) as n from HP where ucase(BH) in (select BH & '' from HP)", "n", "3"},
    // Replace finds without regard to case; Min and Max read yes/no as -1 and 0.
    {"ReplaceIgnoresCase", "select replace(BH, 'a', 'x') as r, replace(BH, '', 'x') as e from HP where ID = 2", "r,e", "xbc1|abc1"},
    {"MinMaxOfYesNo", "select min(ZT) as a, max(ZT) as b from HP", "a,b", "-1|0"},
};

// Runs every Case against one set of engines shared by the whole suite; the fixture is loaded only
// once, so these cases must only read.
class Translation : public ::testing::TestWithParam<Case> {
public:
    // Engines and translators sit at the same index, so translators[i] goes with engines[i]; error
    // collects every setup failure as text.
    struct Setup {
        std::vector<std::unique_ptr<Database>> engines;
        std::vector<Translator> translators;
        QString error;
    };

    // Filled before the first case and released after the last; the other suites open their own
    // Setup through openEngines.
    static std::unique_ptr<Setup> s_setup;

    // Runs once before the first Translation case, so the fixture is loaded once for the whole
    // list.
    static void SetUpTestSuite() { s_setup = openEngines(); }
    // Destroying the engines closes SQLite and drops the PostgreSQL schema.
    static void TearDownTestSuite() { s_setup.reset(); }

    // Builds a new Setup: an in-memory SQLite engine always, plus a PostgreSQL engine when
    // QV_TEST_PG holds a connection string. For each engine it creates every catalog table and
    // then loads kFixture through the translator, so the fixture inserts are themselves translated
    // statements. Failures are appended to error rather than stopping the build, so one message
    // lists them all.
    static std::unique_ptr<Setup> openEngines()
    {
        auto setup = std::make_unique<Setup>();
        setup->engines.push_back(std::make_unique<SqliteEngine>());
        // An unset or empty variable means the tests run on SQLite alone.
        const QByteArray pg = qgetenv("QV_TEST_PG");
        if (!pg.isEmpty()) {
            auto engine = std::make_unique<PostgresEngine>(QString::fromUtf8(pg));
            // A PostgreSQL engine that cannot connect or finish setup is still kept, but its
            // reason goes into error, which makes each test using this Setup fail at its first
            // assertion.
            if (!engine->connected() || !engine->setupError().trimmed().isEmpty())
                setup->error = engine->setupError();
            setup->engines.push_back(std::move(engine));
        }
        for (auto &engine : setup->engines) {
            // A new translator is added for each engine before that engine's statements run, so
            // back() is the one paired with it.
            setup->translators.emplace_back(testCatalog());
            // Tables are created directly from the catalog in the form createTableSql gives, not
            // through the translator.
            for (const CatalogTable *t : testCatalog().tables()) {
                QString error;
                if (!engine->exec(createTableSql(*t, engine->kind()), &error))
                    setup->error += error + QLatin1Char('\n');
            }
            // Fixture statements run in order; a failure is reported with the original statement
            // and the engine's message.
            for (const char *statement : kFixture) {
                const Rows r = engine->run(setup->translators.back(), QString::fromUtf8(statement));
                if (!r.ok)
                    setup->error += QStringLiteral("%1: %2\n").arg(QString::fromUtf8(statement), r.error);
            }
        }
        return setup;
    }
};

// The suite's shared Setup, empty until SetUpTestSuite runs.
std::unique_ptr<Translation::Setup> Translation::s_setup;

TEST_P(Translation, SameResultsOnEveryEngine)
{
    // A setup failure stops every case here with the collected messages, before any statement
    // runs.
    ASSERT_TRUE(s_setup->error.isEmpty()) << s_setup->error.toStdString();
    const Case &c = GetParam();
    // Engines are checked one after another, and a failing ASSERT ends the case, so PostgreSQL
    // results are seen only after SQLite has passed.
    for (size_t i = 0; i < s_setup->engines.size(); ++i) {
        Database &engine = *s_setup->engines[i];
        const Rows r = engine.run(s_setup->translators[i], QString::fromUtf8(c.statement));
        // Prefix for failure output: the engine name and the translated SQL, which is empty when
        // translation itself failed.
        const std::string where = engineName(engine.kind()).toStdString() + ": " + r.sql.toStdString();
        ASSERT_TRUE(r.ok) << where << "\n" << r.error.toStdString();
        // Column names are checked as well as values, so a case whose rows match but whose names
        // differ still fails.
        EXPECT_EQ(r.columns.join(QLatin1Char(',')).toStdString(), std::string(c.columns)) << where;
        // CommaAndJoinStar is checked by column names only; its rows are not compared.
        if (QByteArrayView(c.name) != "CommaAndJoinStar") {
            EXPECT_EQ(r.text().toStdString(), std::string(c.rows)) << where;
        }
    }
}

// The name generator uses each Case name as the test suffix, giving names such as
// Statements/Translation.SameResultsOnEveryEngine/EndOfDayStock.
INSTANTIATE_TEST_SUITE_P(Statements, Translation, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case> &info) { return std::string(info.param.name); });

// An expression evaluated without a table, and the single value it must give in Rows::text() form.
struct FormatCase {
    const char *expr;
    const char *result;
};

// Prints the expression, since these cases have no name of their own.
void PrintTo(const FormatCase &c, std::ostream *os) { *os << c.expr; }

// Format and its relatives, computed by each engine's function library.
const FormatCase kFormats[] = {
    {"format(2.345, '0.00')", "2.35"},
    {"format(2.344, '0.00')", "2.34"},
    {"format(-2.345, '0.00')", "-2.35"},
    {"format(-0.001, '0.00')", "0.00"},
    {"format(1234567.891, '#,##0.00')", "1,234,567.89"},
    {"format(999.995, '#,##0.00')", "1,000.00"},
    {"format(0.5, '0')", "1"},
    {"format(1.5, '0')", "2"},
    {"format(2.5, '0')", "3"},
    {"format(0, '0.00')", "0.00"},
    {"format(0, '#.##')", "."},
    {"format(12, '000')", "012"},
    {"format(0.4567, '0.0%')", "45.7%"},
    {"format(3.1, '0.000')", "3.100"},
    {"format(3.1, '0.0##')", "3.1"},
    {"format(3.14159, '0.0##')", "3.142"},
    {"format(12.5, '￥0.00元')", "￥12.50元"},
    {"format(45306.5, 'yyyy-mm-dd hh:nn')", "2024-01-15 12:00"},
    {"format(#2024-03-05#, 'yy/m/d')", "24/3/5"},
    {"format(1.25)", "1.25"},
    {"format(100)", "100"},
    {"format('12.345', '0.0')", "12.3"},
    {"val('1,234')", "1"},
    {"val('  -1 2.5e1 ')", "-125"},
    {"val('.5')", "0.5"},
    {"round(2.5) & ',' & round(3.5) & ',' & round(2.675, 2) & ',' & round(-2.5)", "2,4,2.68,-2"},
    {"cint(2.5) & ',' & clng(3.5) & ',' & int(-2.5) & ',' & fix(-2.5) & ',' & sgn(-3)", "2,4,-3,-2,-1"},
    {"(7 \\ 2) & ',' & (-7 \\ 2) & ',' & (7 mod -3) & ',' & (-7 mod 3) & ',' & (7.5 mod 2)", "3,-3,1,-1,0"},
    {"cstr(1/4) & ',' & cstr(1/3) & ',' & cstr(1e20 / 1e5) & ',' & (2.50 & '')", "0.25,0.333333333333333,1E+15,2.5"},
    {"cdate(45306.25) & ',' & cdate('2024/1/5') & ',' & (#2024-01-15# + 0.5)", "2024-01-15 06:00:00,2024-01-05,2024-01-15 12:00:00"},
    // Half a second rounds up, before the year 2000 too.
    {"cdate(2762.81640625) & ',' & cdate(45306.81640625)", "1907-07-24 19:35:38,2024-01-15 19:35:38"},
    {"mid('abcdef', 2, 3) & ',' & mid('abcdef', 4) & ',' & right('abc', 5) & ',' & len('中文') & ',' & instr('abcABC', 'C')",
     "bcd,def,abc,2,3"},
    {"ucase('abc') & lcase('DEF') & '|' & trim('  x  ') & '|' & space(2) & '|'", "ABCdef|x|  |"},
    {"hour(#2024-01-15 13:45:30#) & ':' & minute(#2024-01-15 13:45:30#) & ':' & second(#2024-01-15 13:45:30#)", "13:45:30"},
    {"weekday(#2024-01-14#) & weekday(#2024-01-20#)", "17"},
    // The server's backup writes memo line breaks as chr(13) & chr(10).
    {"len('a' & chr(13) & chr(10) & 'b') & ',' & (chr(13) & chr(10) = mid('x' & chr(13) & chr(10), 2)) & ',' & chr(65.5) & chr(20013)",
     "4,-1,B中"},
    // Left, Right and Mid round a length or start that is not whole (half to even).
    {"mid('abcdef', 2.675) & ',' & left('abcdef', 2.5) & ',' & right('abcdef', 1.5) & ',' & mid('abcdef', 1.5, 2.5) & ',' & "
     "mid('abcdef', 9) & ',' & left('ab', 5) & ',' & mid('𠀀b', 2)",
     "cdef,ab,ef,bc,,ab,b"},
};

// Shares no fixture object with Translation; its engines come from a function-local static in the
// test body.
class Formats : public ::testing::TestWithParam<FormatCase> {};

TEST_P(Formats, SameOnEveryEngine)
{
    // As a function-local static, the engines and fixture are opened on the first FormatCase and
    // kept until the process ends; these expressions read no table, so later cases see the same
    // state.
    static std::unique_ptr<Translation::Setup> setup = Translation::openEngines();
    ASSERT_TRUE(setup->error.isEmpty()) << setup->error.toStdString();
    const FormatCase &c = GetParam();
    // Wraps the expression in a one-column select without FROM: format(2.5, '0') becomes select
    // format(2.5, '0') as v and must give 3, while round(2.5) in another case must give 2.
    const QString statement = QStringLiteral("select %1 as v").arg(QString::fromUtf8(c.expr));
    for (size_t i = 0; i < setup->engines.size(); ++i) {
        const Rows r = setup->engines[i]->run(setup->translators[i], statement);
        const std::string where = engineName(setup->engines[i]->kind()).toStdString() + ": " + r.sql.toStdString();
        ASSERT_TRUE(r.ok) << where << "\n" << r.error.toStdString();
        // Only the value is compared; the column name v is not checked.
        EXPECT_EQ(r.text().toStdString(), std::string(c.result)) << where;
    }
}

// Without a name generator the cases are numbered by position, and PrintTo shows each expression
// in the output.
INSTANTIATE_TEST_SUITE_P(Values, Formats, ::testing::ValuesIn(kFormats));

// Statements that change data, each on fresh databases.
class Changes : public ::testing::Test {
protected:
    // Each test gets new engines with a freshly loaded fixture, and on PostgreSQL a new schema, so
    // data changed by one test never reaches another.
    void SetUp() override
    {
        m_setup = Translation::openEngines();
        // A fatal failure here makes gtest skip the test body.
        ASSERT_TRUE(m_setup->error.isEmpty()) << m_setup->error.toStdString();
    }

    // Runs the statements in order on every engine; returns the last one's rows.
    void expectRows(const std::vector<const char *> &statements, const char *rows)
    {
        // On each engine every statement runs in order and must succeed; only the last statement's
        // rows are compared with rows. A failing statement ends the helper through ASSERT_TRUE,
        // printing the statement, its translation and the error.
        for (size_t i = 0; i < m_setup->engines.size(); ++i) {
            Database &engine = *m_setup->engines[i];
            // Overwritten by each statement, so only the last one's rows reach the comparison.
            Rows r;
            for (const char *s : statements) {
                r = engine.run(m_setup->translators[i], QString::fromUtf8(s));
                ASSERT_TRUE(r.ok) << engineName(engine.kind()).toStdString() << ": " << s << "\n"
                                  << r.sql.toStdString() << "\n" << r.error.toStdString();
            }
            EXPECT_EQ(r.text().toStdString(), std::string(rows)) << engineName(engine.kind()).toStdString();
        }
    }

    // Replaced for each test in SetUp.
    std::unique_ptr<Translation::Setup> m_setup;
};

TEST_F(Changes, UpdateWithSeveralTables)
{
    // CGSHZB rows 1 and 2 point at suppliers 1 and 2 and get 1 + 10 and 2 + 10; row 3 points at
    // supplier 7, which does not exist, so it keeps uFlag 0.
    expectRows({"update CGSHZB c, GYS y set c.uFlag = y.ID + 10 where c.GYSID = y.ID",
                "select ID, uFlag from CGSHZB order by ID"},
               "1|11\n2|12\n3|0");
}

TEST_F(Changes, UpdateYesNoAndNumbers)
{
    // Item 1 gets JJ 2.5 * 2 = 5, and -1 is stored as true; items 2 and 3 read false for
    // IsMaterial and IsProduct because createTableSql gives yes/no columns a false default.
    expectRows({"update hp set zt=false", "update HP set IsMaterial=True, IsProduct = -1, JJ = JJ * 2 where ID = 1",
                "select ID, ZT, IsMaterial, IsProduct, JJ from HP order by ID"},
               "1|false|true|true|5\n2|false|false|false|1\n3|false|false|false|0.5");
}

TEST_F(Changes, InsertSelectWithConversions)
{
    // Receipt CS2024010001 has uFlag 1, so Flag is 1; its lines HH 1 and 2 become IDs 101 and 102
    // with JE 10 * 2.5 = 25 and 5 * 1 = 5. The table is named Inv_Itemlist here, a different case
    // from the catalog's Inv_ItemList.
    expectRows({" insert into Inv_Itemlist(ID,RQ,BillType,Flag,DJBH,HPID,HH,SL,DJ,CBDJ,JE,CKID) select D.HH + 100, D.RQ,'CS',"
                "iif(M.uFlag = 1, 1, -1),M.DJBH,D.HPID,D.HH,D.SL,D.DJ,DJ,D.SL*D.DJ,M.CKID from CGSHZB M,CGSH D "
                "where M.ID=D.ZBID and M.DJBH='CS2024010001'",
                "select ID, RQ, Flag, JE from Inv_ItemList where ID > 100 order by ID"},
               "101|2024-01-15|1|25\n102|2024-01-15|1|5");
}

// A value that is Null whatever the row is written into a column of any type.
TEST_F(Changes, NullExpressionsStored)
{
    // Each Null comes from an expression rather than a literal and goes into text, date and number
    // columns; row 1 keeps BH 001 and BMID 1 but loses CSRQ and XM.
    expectRows({"insert into YG(ID, BH, CSRQ, BMID) values (7, iif(true, Null, Null), iif(true, Null, Null), nz(Null, Null))",
                "update YG set CSRQ = iif(YWYBZ, Null, Null), XM = nz(Null, Null) where ID = 1",
                "select ID, BH, CSRQ, BMID, XM from YG order by ID"},
               "1|001|NULL|1|NULL\n7|NULL|NULL|NULL|NULL");
}

// A computed text groups without regard to case, as stored texts do.
TEST_F(Changes, ComputedTextsGroupWithoutRegardToCase)
{
    // The fixture's supplier names all differ, so only the new 'abc' and 'ABC' form a group with a
    // count above 1, shown upper-cased.
    expectRows({"insert into GYS(ID, BH, MC) values (3, 'g3', 'abc')", "insert into GYS(ID, BH, MC) values (4, 'g4', 'ABC')",
                "select ucase(MC & '') as k, count(*) as n from GYS group by MC & '' having count(*) > 1 order by MC & ''"},
               "ABC|2");
}

TEST_F(Changes, DeleteWithDateBound)
{
    // A date literal means midnight, so only ID 1 from the day before and ID 2 at midnight are
    // deleted; IDs 3, 4 and 6 fall later that same day and stay, unlike under the end-of-day bound
    // in EndOfDayStock.
    expectRows({"delete From Inv_ItemList where RQ <= #2024-01-15#", "select ID from Inv_ItemList order by ID"},
               "3\n4\n5\n6");
}

// Runs the report's statements twice on the same engines. The second run drops the table, creates
// it again with a text keyid and sets only Qty1, so every other column reads Null.
TEST_F(Changes, ReportTableCreatedAndFilled)
{
    // AllAmount becomes 7.5 + 5 = 12.5 and AllQty, never set, stays Null; keyid 1 joins item 1,
    // whose name comes first under the alias keyid.
    expectRows({" create table rpt_Static_Month(keyid int ,Qty1 float,Amount1 float,Qty2 float,Amount2 float,AllQty float,AllAmount float )",
                " insert into rpt_Static_Month (keyid,Qty1,Amount1) values (1,3,7.5)",
                " update rpt_Static_Month  set  Qty2 =2,  Amount2 =5 where keyid =1",
                " update  rpt_Static_Month   set AllAmount =iif(isnull(Amount1),0,Amount1)+iif(isnull(Amount2),0,Amount2)",
                " select HP.PM as keyid,a.*  from rpt_Static_Month a left join HP on a.keyid=HP.ID order by HP.PM"},
               "钢笔|1|3|7.5|2|5|NULL|12.5");
    // The same statements again, as a second run of the report sends them.
    expectRows({"drop table rpt_Static_Month",
                " create table rpt_Static_Month(keyid char(20) ,Qty1 float,Amount1 float,Qty2 float,Amount2 float,AllQty float,AllAmount float )",
                " insert into rpt_Static_Month (keyid,Qty1) values ('a',3)", " select a.*  from rpt_Static_Month a order by keyid"},
               "a|3|NULL|NULL|NULL|NULL|NULL");
}

TEST_F(Changes, RestoreLineOfBackup)
{
    // The date arrives as quoted text, the way a backup line writes it, and must match a date
    // literal in the select; AppLog is emptied first so only this row can match.
    expectRows({"delete from AppLog",
                "insert into AppLog(uName,CZ,RQ,SJ) Values('张三','登录','2024-01-15','09:05') ",
                "select uName, RQ from AppLog where RQ = #2024-01-15#"},
               "张三|2024-01-15");
}

TEST(TranslationErrors, DivisionByZeroFailsOnEveryEngine)
{
    // Each error test opens its own Setup, so it runs on a freshly loaded fixture.
    auto setup = Translation::openEngines();
    ASSERT_TRUE(setup->error.isEmpty()) << setup->error.toStdString();
    for (size_t i = 0; i < setup->engines.size(); ++i) {
        const Rows r = setup->engines[i]->run(setup->translators[i], QStringLiteral("select ID / 0 as x from HP"));
        EXPECT_FALSE(r.ok) << engineName(setup->engines[i]->kind()).toStdString();
        // Only this phrase is checked, ignoring case; the rest of each engine's message may
        // differ.
        EXPECT_TRUE(r.error.contains(QStringLiteral("division by zero"), Qt::CaseInsensitive)) << r.error.toStdString();
    }
}

// A negative length, or a start below 1, fails with the same message everywhere.
TEST(TranslationErrors, TextPositionOutOfRangeFailsAlike)
{
    auto setup = Translation::openEngines();
    ASSERT_TRUE(setup->error.isEmpty()) << setup->error.toStdString();
    // Each call is paired with the function name its message must end with. Arguments that are not
    // whole round half to even first: a start of 0.4 becomes 0 and a length of -0.6 becomes -1, so
    // both are out of range.
    const struct {
        const char *call;
        const char *function;
    } cases[] = {
        {"left(BH, -1)", "Left"}, {"right(BH, -2)", "Right"}, {"mid(BH, 0)", "Mid"},
        {"mid(BH, 1, -1)", "Mid"}, {"mid(BH, 0.4, 2)", "Mid"}, {"left(BH, -0.6)", "Left"},
    };
    for (const auto &c : cases) {
        const QString statement = QStringLiteral("select %1 as v from HP").arg(QString::fromUtf8(c.call));
        // The same text is expected on every engine; for left(BH, -1) it reads "invalid procedure
        // call or argument: Left".
        const QString message = QStringLiteral("invalid procedure call or argument: %1").arg(QString::fromUtf8(c.function));
        for (size_t i = 0; i < setup->engines.size(); ++i) {
            const Rows r = setup->engines[i]->run(setup->translators[i], statement);
            const std::string where = engineName(setup->engines[i]->kind()).toStdString() + ": " + c.call;
            EXPECT_FALSE(r.ok) << where;
            EXPECT_TRUE(r.error.contains(message)) << where << "\n" << r.error.toStdString();
        }
    }
    // A length of 0 and a start past the end are no error.
    for (size_t i = 0; i < setup->engines.size(); ++i) {
        // left(BH, 0) and mid(BH, 99) on item 1's four-character BH both give empty texts, leaving
        // only the '|'.
        const Rows r = setup->engines[i]->run(setup->translators[i], QStringLiteral("select left(BH, 0) & mid(BH, 99) & '|' as v from HP where ID = 1"));
        ASSERT_TRUE(r.ok) << r.error.toStdString();
        EXPECT_EQ(r.text().toStdString(), "|");
    }
}

// A whole number past 64 bits is an overflow, not a wrapped or undefined value.
TEST(TranslationErrors, WholeNumberOverflowFailsOnEveryEngine)
{
    auto setup = Translation::openEngines();
    ASSERT_TRUE(setup->error.isEmpty()) << setup->error.toStdString();
    for (const char *statement : {"select cint(JJ * 1e19) as v from HP", "select (JJ * 1e19) \\ 2 as v from HP",
                                  "select (JJ * 1e19) mod 2 as v from HP"}) {
        for (size_t i = 0; i < setup->engines.size(); ++i) {
            const Rows r = setup->engines[i]->run(setup->translators[i], QString::fromUtf8(statement));
            // If a statement does not fail, its rows are printed to show what came out instead.
            EXPECT_FALSE(r.ok) << engineName(setup->engines[i]->kind()).toStdString() << ": " << statement << " gave "
                               << r.text().toStdString();
        }
    }
}

// The backup writes a memo's line breaks as chr(13) & chr(10): a long chain of
// & must run on both engines, pieces of Null counting as empty texts.
TEST(TranslationConcatenation, LongChainsRun)
{
    auto setup = Translation::openEngines();
    ASSERT_TRUE(setup->error.isEmpty()) << setup->error.toStdString();
    QStringList pieces;
    QString expected;
    for (int line = 0; line < 100; ++line) {
        pieces << QStringLiteral("'%1'").arg(line) << (line % 10 == 3 ? QStringLiteral("Null") : QStringLiteral("chr(13)"));
        expected += QString::number(line) + (line % 10 == 3 ? QString() : QStringLiteral("\r"));
    }
    // Checks the chain's size: 200 pieces joined by 199 & operators.
    ASSERT_EQ(pieces.size(), 200);
    const QString chain = pieces.join(QStringLiteral(" & "));
    for (size_t i = 0; i < setup->engines.size(); ++i) {
        Database &engine = *setup->engines[i];
        Rows r = engine.run(setup->translators[i], QStringLiteral("select %1 as v").arg(chain));
        ASSERT_TRUE(r.ok) << engineName(engine.kind()).toStdString() << ": " << r.error.toStdString();
        EXPECT_EQ(r.text(), expected) << engineName(engine.kind()).toStdString();
        // Kept by an insert, as a restore writes it, and read back.
        r = engine.run(setup->translators[i], QStringLiteral("insert into GYS(ID, BH, MC) values (90, '900', %1)").arg(chain));
        ASSERT_TRUE(r.ok) << engineName(engine.kind()).toStdString() << ": " << r.error.toStdString();
        // The expected length is 10 one-digit and 90 two-digit numbers, 190 characters, plus 90
        // carriage returns, 280 in all; the chain of four Nulls must itself stay Null.
        r = engine.run(setup->translators[i], QStringLiteral("select len(MC) as n, (Null & Null & Null & Null) as z from GYS where ID = 90"));
        ASSERT_TRUE(r.ok) << r.error.toStdString();
        EXPECT_EQ(r.text(), QStringLiteral("%1|NULL").arg(expected.size())) << engineName(engine.kind()).toStdString();
    }
}

// Whole numbers written into a stored double or text keep their digits.
TEST(TranslationLiterals, BigIntegersStoredExactly)
{
    // A new Setup, so supplier 91 does not exist yet.
    auto setup = Translation::openEngines();
    ASSERT_TRUE(setup->error.isEmpty()) << setup->error.toStdString();
    for (size_t i = 0; i < setup->engines.size(); ++i) {
        Database &engine = *setup->engines[i];
        Rows r = engine.run(setup->translators[i],
                            QStringLiteral("insert into GYS(ID, BH, MC, QMJE) values (91, -9223372036854775808, 1234567890123456, 1234567890123456)"));
        ASSERT_TRUE(r.ok) << engineName(engine.kind()).toStdString() << ": " << r.sql.toStdString() << "\n" << r.error.toStdString();
        r = engine.run(setup->translators[i], QStringLiteral("select BH, MC, QMJE = 1234567890123456 as same from GYS where ID = 91"));
        ASSERT_TRUE(r.ok) << r.error.toStdString();
        EXPECT_EQ(r.text().toStdString(), "-9223372036854775808|1234567890123456|true") << engineName(engine.kind()).toStdString();
    }
}

TEST(TranslationExternal, ReadsTableOfAnotherFile)
{
    // The temporary directory, and the old file in it, are removed when dir goes out of scope at
    // the end of the test.
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString oldPath = dir.filePath(QStringLiteral("old.db"));
    {
        // The old file is written in its own scope, so this engine closes it before the current
        // engine reads it.
        SqliteEngine old(oldPath);
        QString error;
        // The result of table(u"HP") is dereferenced without a check, so the catalog must contain
        // HP.
        ASSERT_TRUE(old.exec(createTableSql(*testCatalog().table(u"HP"), qv::sql::Engine::Sqlite), &error));
        ASSERT_TRUE(old.exec(QStringLiteral("INSERT INTO \"HP\" (\"ID\", \"BH\") VALUES (7, 'OLD7')"), &error));
    }
    // The current database is in memory; it reaches the old file only through the ATTACH that run
    // issues for the translation's attachments.
    SqliteEngine current;
    Translator translator(testCatalog());
    QString error;
    ASSERT_TRUE(current.exec(createTableSql(*testCatalog().table(u"HP"), qv::sql::Engine::Sqlite), &error));
    // The bracketed source names another database file by its path in place of a table.
    const QString copy = QStringLiteral("INSERT INTO [HP] ([ID],[BH]) SELECT [ID],[BH] FROM [MS Access;DATABASE=%1;PWD=ferntide].[HP]").arg(oldPath);
    Rows r = current.run(translator, copy);
    ASSERT_TRUE(r.ok) << r.sql.toStdString() << "\n" << r.error.toStdString();
    r = current.run(translator, QStringLiteral("select ID, BH from HP"));
    // Only the copied row is expected, since the current HP table starts empty.
    EXPECT_EQ(r.text().toStdString(), "7|OLD7");
    // PostgreSQL has no other database files: refused with the reason.
    const TranslateResult pg = translator.translate(copy, qv::sql::Engine::Postgres);
    EXPECT_FALSE(pg.ok);
    EXPECT_TRUE(pg.error.message.contains(QStringLiteral("another database file"))) << pg.error.toString().toStdString();
    // The refusal must come from the Emit phase, with the reason in its message.
    EXPECT_EQ(pg.error.phase, Phase::Emit);
}

} // namespace
