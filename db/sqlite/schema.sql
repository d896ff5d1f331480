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
-- NRFALHASENHA: wrong passwords in a row since the last right one; each makes the next try wait
-- longer.
-- NRLIBERASENHA: the time (milliseconds since 1970, by the clock of the machine signing in)
-- before which the operator's next try is not checked; NULL when none. Whoever can write this
-- table can set both back.
CREATE TABLE OPERADOR (
    CDOPERADOR VARCHAR(10) NOT NULL PRIMARY KEY CHECK (length(CDOPERADOR) <= 10),
    NMOPERADOR VARCHAR(40) CHECK (length(NMOPERADOR) <= 40),
    FLMODUFILI CHAR(1) DEFAULT 'N' NOT NULL CHECK (FLMODUFILI IN ('S', 'N')),
    DSSENHAHASH VARCHAR(128) CHECK (length(DSSENHAHASH) <= 128),
    NRFALHASENHA INTEGER DEFAULT 0 NOT NULL CHECK (NRFALHASENHA >= 0),
    NRLIBERASENHA INTEGER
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

-- The filters an operator keeps for a report screen (NMTELA: the screen's class), so they follow
-- the operator from machine to machine. TPFILTRO 'N': a filter saved under the name NMFILTRO;
-- 'U': the screen's filter as the operator last left it (NMFILTRO empty), whose FLABRIR 'S' makes
-- the screen open with it. DSFILTRO: the filter as a JSON document (the controls' values by name,
-- the code lists, the chosen report, a period kept as the calendar's preset).
CREATE TABLE FILTRO_OPERADOR (
    CDOPERADOR VARCHAR(10) NOT NULL REFERENCES OPERADOR (CDOPERADOR) ON DELETE CASCADE,
    NMTELA VARCHAR(60) NOT NULL CHECK (length(NMTELA) <= 60),
    TPFILTRO CHAR(1) NOT NULL CHECK (TPFILTRO IN ('N', 'U')),
    NMFILTRO VARCHAR(60) NOT NULL CHECK (length(NMFILTRO) <= 60),
    DSFILTRO VARCHAR(8000) NOT NULL CHECK (length(DSFILTRO) <= 8000),
    FLABRIR CHAR(1) DEFAULT 'N' NOT NULL CHECK (FLABRIR IN ('S', 'N')),
    PRIMARY KEY (CDOPERADOR, NMTELA, TPFILTRO, NMFILTRO)
);

-- Payable and receivable titles. TPTITULO: 'D' an expense (payable), 'R' a revenue (receivable).
-- STATUS: 'B' settled, 'D' discounted, 'A' open, 'P' planned. DTVENC holds the ISO date
-- (YYYY-MM-DD) alone, so that it compares as text with date(...) and its index serves a range.
CREATE TABLE TITULO (
    IDTITULO INTEGER NOT NULL PRIMARY KEY,
    CDEMPRESA VARCHAR(2) NOT NULL REFERENCES EMPRESA (CDEMPRESA),
    NRTITULO VARCHAR(15) NOT NULL CHECK (length(NRTITULO) <= 15),
    TPTITULO CHAR(1) NOT NULL CHECK (TPTITULO IN ('D', 'R')),
    DTVENC DATE NOT NULL CHECK (DTVENC = date(DTVENC)),
    VLLIQUIDO NUMERIC(15, 2) NOT NULL,
    STATUS CHAR(1) NOT NULL CHECK (STATUS IN ('B', 'D', 'A', 'P')),
    DSHISTORICO VARCHAR(60) CHECK (length(DSHISTORICO) <= 60),
    UNIQUE (CDEMPRESA, TPTITULO, NRTITULO)
);

CREATE INDEX TITULO_DTVENC ON TITULO (DTVENC);
-- The summary by company reads every column it needs of the titles from this index, in company
-- and status order and narrowed by the due dates within each, without a look into the table for
-- each title (docs/report-definitions.md, "The first page on a large database").
CREATE INDEX TITULO_CDEMPRESA ON TITULO (CDEMPRESA, STATUS, DTVENC, TPTITULO, VLLIQUIDO);

-- How a title's net value is shared among branches and cost centres: one row per share, the
-- percentage and the amount it comes to. The amounts of a title add up to its net value.
CREATE TABLE RATEIO (
    IDTITULO INTEGER NOT NULL REFERENCES TITULO (IDTITULO) ON DELETE CASCADE,
    NRSEQUENCIA SMALLINT NOT NULL,
    CDFILILANC VARCHAR(4) NOT NULL REFERENCES FILIAL (CDFILIAL),
    CDCENTCUST VARCHAR(4) NOT NULL REFERENCES CENTCUST (CDCENTCUST),
    PCRATEIO NUMERIC(7, 4) NOT NULL CHECK (PCRATEIO > 0 AND PCRATEIO <= 100),
    VLRATEIO NUMERIC(15, 2) NOT NULL,
    PRIMARY KEY (IDTITULO, NRSEQUENCIA)
);

-- The detail reports read the shares in their own order, outermost group first: by cost centre
-- (RATEIO_CDCENTCUST), by branch and cost centre (RATEIO_CDFILILANC). Walking one of these
-- indexes, with each share's title found by its key, hands the rows over a group at a time, and
-- only the rows of one group wait to be sorted by due date: the first page does not wait for the
-- whole result's sort (docs/report-definitions.md, "Indexes").
CREATE INDEX RATEIO_CDCENTCUST ON RATEIO (CDCENTCUST);
CREATE INDEX RATEIO_CDFILILANC ON RATEIO (CDFILILANC, CDCENTCUST);
