#pragma once

// The 90 fields of a person record, in their stored order: name, type, length in bytes (Text only) and the
// subsystem that owns the content. This list is the one place a field is named; everything else reaches a field
// through the constants below (F::出生日), so that a misspelt field does not compile. The order is binding: the
// table is created in it, and the export walks "姓名" to "职业备注" by position.
// clang-format off
#define YW_PERSON_FIELDS(X) \
    X(时间戳, Text, 15, None) \
    X(提醒日期戳, Text, 15, Events) \
    X(项目名称, Text, 30, Tree) \
    X(项目编号, Integer, 0, Tree) \
    X(顶层位置号, Integer, 0, Tree) \
    X(子项编号数据, Bytes, 0, Tree) \
    X(生日准确, Logical, 0, Pages) \
    X(显示农历, Logical, 0, Pages) \
    X(头像, Bytes, 0, Pages) \
    X(星级, Text, 4, Evaluation) \
    X(姓名, Text, 30, Pages) \
    X(性别, Text, 10, Pages) \
    X(出生日, Text, 16, Pages) \
    X(婚姻, Text, 10, Pages) \
    X(个人电话, Text, 30, Pages) \
    X(个人电话2, Text, 30, Pages) \
    X(微信号, Text, 30, Pages) \
    X(QQ号, Text, 30, Pages) \
    X(个人电邮, Text, 30, Pages) \
    X(个人电邮2, Text, 30, Pages) \
    X(个人主页, Text, 40, Pages) \
    X(个人主页2, Text, 40, Pages) \
    X(称呼称谓, Text, 50, Pages) \
    X(与己关系, Text, 50, Pages) \
    X(居住地址, Text, 100, Pages) \
    X(工作地址, Text, 100, Pages) \
    X(通讯地址, Text, 120, Pages) \
    X(一般备注, Memo, 0, Pages) \
    X(英文名, Text, 30, Pages) \
    X(网名, Text, 30, Pages) \
    X(昵称, Text, 30, Pages) \
    X(身高体重, Text, 30, Pages) \
    X(爱好, Text, 40, Pages) \
    X(特长, Text, 40, Pages) \
    X(学历, Text, 30, Pages) \
    X(毕业院校, Text, 40, Pages) \
    X(配偶, Text, 30, Pages) \
    X(家庭成员, Text, 100, Pages) \
    X(家庭住址, Text, 100, Pages) \
    X(国家地区, Text, 30, Pages) \
    X(家址邮编, Text, 20, Pages) \
    X(家庭电话, Text, 30, Pages) \
    X(家庭电话2, Text, 30, Pages) \
    X(个人备注, Memo, 0, Pages) \
    X(职业类型, Text, 20, Pages) \
    X(单位名称, Text, 80, Pages) \
    X(单位地址, Text, 100, Pages) \
    X(单位邮编, Text, 20, Pages) \
    X(职业, Text, 30, Pages) \
    X(职位, Text, 40, Pages) \
    X(部门, Text, 30, Pages) \
    X(办公室, Text, 40, Pages) \
    X(领导, Text, 40, Pages) \
    X(同事, Text, 50, Pages) \
    X(工作内容, Text, 120, Pages) \
    X(单位电话, Text, 30, Pages) \
    X(单位电话2, Text, 30, Pages) \
    X(客服微信, Text, 30, Pages) \
    X(客服QQ, Text, 30, Pages) \
    X(单位电邮, Text, 30, Pages) \
    X(单位电邮2, Text, 30, Pages) \
    X(单位主页, Text, 40, Pages) \
    X(单位主页2, Text, 40, Pages) \
    X(职业备注, Memo, 0, Pages) \
    X(职权级别, Integer, 0, Evaluation) \
    X(商业收入, Integer, 0, Evaluation) \
    X(技术级别, Integer, 0, Evaluation) \
    X(人际能量, Integer, 0, Evaluation) \
    X(诚信级别, Integer, 0, Evaluation) \
    X(助人级别, Integer, 0, Evaluation) \
    X(债务级别, Integer, 0, Evaluation) \
    X(违法风险, Integer, 0, Evaluation) \
    X(关系级别, Integer, 0, Evaluation) \
    X(对方人格个性, Memo, 0, Evaluation) \
    X(我的人际策略, Memo, 0, Evaluation) \
    X(客户类别, Text, 30, Customer) \
    X(客户评估, Text, 100, Customer) \
    X(客户概况, Memo, 0, Customer) \
    X(需求商品, Memo, 0, Customer) \
    X(经销商品, Memo, 0, Customer) \
    X(供货商品, Memo, 0, Customer) \
    X(未结订单, Memo, 0, Customer) \
    X(已结订单, Memo, 0, Customer) \
    X(客户特点, Memo, 0, Customer) \
    X(我的策略, Memo, 0, Customer) \
    X(当前事务, Memo, 0, Events) \
    X(历史事务, Memo, 0, Events) \
    X(文字资料, Memo, 0, Files) \
    X(图片资料, Memo, 0, Files) \
    X(影音资料, Memo, 0, Files)
// clang-format on
