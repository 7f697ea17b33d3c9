-- Tables of the plan database Data/Data.dll. The build writes a new keyed
-- database from this file only when none exists yet; the program itself
-- never changes or drops a column; to a file made before them it adds the
-- run log's index and proof-of-play columns and the table of make-up
-- workdays. Every column but ID holds text.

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
    LimitEndDate   TEXT,
    -- Proof of play: when the music started, how long it played, and
    -- whether it started after its second (empty in older entries).
    StartTime      TEXT,
    PlayedFor      TEXT,
    Late           TEXT,
    -- Where it was heard: the network broadcast's buildings, or this
    -- computer (empty in older entries).
    HeardAt        TEXT
);

-- The run log is shown newest first, a page at a time.
CREATE INDEX IF NOT EXISTS ix_Log_CreateTime ON tb_Log (CreateTime, ID);

-- Make-up workdays: a date worked whatever the holidays say, following the
-- weekly plans of FollowWeekday ("周一" ... "周日").
CREATE TABLE IF NOT EXISTS tb_Workday (
    ID            INTEGER PRIMARY KEY AUTOINCREMENT,
    Status        TEXT,
    WorkdayName   TEXT,
    WorkDate      TEXT,
    FollowWeekday TEXT
);
