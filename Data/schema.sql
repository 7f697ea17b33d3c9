-- Tables of the plan database Data/Data.dll. The build writes a new keyed
-- database from this file only when none exists yet; the program itself
-- never creates or alters a table (it adds the run log's index to a file
-- made before the index was). Every column but ID holds text.

CREATE TABLE tb_Plan (
    ID             INTEGER PRIMARY KEY AUTOINCREMENT,
    PlanType       TEXT,
    Status         TEXT,
    PlanName       TEXT,
    PlayDate       TEXT,
    BeginTime      TEXT,
    EndTime        TEXT,
    MusicUrl       TEXT,
    LimitBeginDate TEXT,
    LimitEndDate   TEXT
);

CREATE TABLE tb_Holiday (
    ID          INTEGER PRIMARY KEY AUTOINCREMENT,
    Status      TEXT,
    HolidayName TEXT,
    BeginDate   TEXT,
    EndDate     TEXT
);

CREATE TABLE tb_Log (
    ID             INTEGER PRIMARY KEY AUTOINCREMENT,
    CreateTime     TEXT,
    PlanType       TEXT,
    Status         TEXT,
    PlanName       TEXT,
    PlayDate       TEXT,
    BeginTime      TEXT,
    EndTime        TEXT,
    MusicUrl       TEXT,
    LimitBeginDate TEXT,
    LimitEndDate   TEXT
);

-- The run log is shown newest first, a page at a time.
CREATE INDEX IF NOT EXISTS ix_Log_CreateTime ON tb_Log (CreateTime, ID);
