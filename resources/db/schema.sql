-- Tables of "draft.dat". Texts are stored as UTF-8 (SQLite TEXT); Booleans as 0 and 1.
CREATE TABLE history (
  filename TEXT,
  opendate DATETIME
);
CREATE TABLE delaytime (
  name TEXT,
  descript TEXT,
  delaytime INTEGER,
  candelete BOOLEAN
);
CREATE TABLE telltime (
  id INTEGER PRIMARY KEY,
  stime TEXT,
  text TEXT,
  vocarn TEXT,
  isplay BOOLEAN
);
CREATE TABLE draft (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  name TEXT,
  orderno INTEGER,
  memory TEXT
);
