-- The host's embedded database (SQLite).
--
-- SQLite does not hold a column to its declared length, so each code and name carries a CHECK
-- with the length the other dialects enforce: data that fits here fits on Firebird too.
-- Foreign keys are declared for every dialect alike; SQLite enforces them only on a connection
-- that turns on PRAGMA foreign_keys.

CREATE TABLE EMPRESA (
    CDEMPRESA VARCHAR(2) NOT NULL PRIMARY KEY CHECK (length(CDEMPRESA) <= 2),
    NMEMPRESA VARCHAR(40) CHECK (length(NMEMPRESA) <= 40)
);

CREATE TABLE FILIAL (
    CDFILIAL VARCHAR(4) NOT NULL PRIMARY KEY CHECK (length(CDFILIAL) <= 4),
    NMFILIAL VARCHAR(30) CHECK (length(NMFILIAL) <= 30)
);

CREATE TABLE CENTCUST (
    CDCENTCUST VARCHAR(4) NOT NULL PRIMARY KEY CHECK (length(CDCENTCUST) <= 4),
    NMCENTCUST VARCHAR(40) CHECK (length(NMCENTCUST) <= 40)
);

-- FLMODUFILI: 'S' when the operator works restricted to a branch, 'N' otherwise.
-- DSSENHAHASH: the sign-in password as a libsodium crypto_pwhash_str text (at most 127
-- characters); NULL until a password is set.
CREATE TABLE OPERADOR (
    CDOPERADOR VARCHAR(10) NOT NULL PRIMARY KEY CHECK (length(CDOPERADOR) <= 10),
    NMOPERADOR VARCHAR(40) CHECK (length(NMOPERADOR) <= 40),
    FLMODUFILI CHAR(1) DEFAULT 'N' NOT NULL CHECK (FLMODUFILI IN ('S', 'N')),
    DSSENHAHASH VARCHAR(128) CHECK (length(DSSENHAHASH) <= 128)
);

-- The companies an operator may see.
CREATE TABLE OPERADOR_EMPRESA (
    CDOPERADOR VARCHAR(10) NOT NULL REFERENCES OPERADOR (CDOPERADOR) ON DELETE CASCADE,
    CDEMPRESA VARCHAR(2) NOT NULL REFERENCES EMPRESA (CDEMPRESA) ON DELETE CASCADE,
    PRIMARY KEY (CDOPERADOR, CDEMPRESA)
);

-- The branches an operator may work in.
CREATE TABLE OPERADOR_FILIAL (
    CDOPERADOR VARCHAR(10) NOT NULL REFERENCES OPERADOR (CDOPERADOR) ON DELETE CASCADE,
    CDFILIAL VARCHAR(4) NOT NULL REFERENCES FILIAL (CDFILIAL) ON DELETE CASCADE,
    PRIMARY KEY (CDOPERADOR, CDFILIAL)
);
