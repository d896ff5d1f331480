-- The host's database on PostgreSQL, reached through ODBC (the general dialect of the host's
-- queries).
--
-- Create the database with ENCODING 'WIN1252' (tools/postgresql/start-server.sh makes the whole
-- cluster so) before running this script. The application's text is Windows-1252, so WIN1252
-- stores exactly what the screen can show and refuses, at the door, a text that Windows-1252
-- cannot hold, as the Firebird database does. A client may connect in any encoding (psqlODBC's
-- Unicode driver uses UTF8); the server converts.
--
-- Names are not quoted: PostgreSQL keeps them in lower case, and the host finds fields and
-- columns without regard to case.

CREATE TABLE EMPRESA (
    CDEMPRESA VARCHAR(2) NOT NULL PRIMARY KEY,
    NMEMPRESA VARCHAR(40)
);

CREATE TABLE FILIAL (
    CDFILIAL VARCHAR(4) NOT NULL PRIMARY KEY,
    NMFILIAL VARCHAR(30)
);

CREATE TABLE CENTCUST (
    CDCENTCUST VARCHAR(4) NOT NULL PRIMARY KEY,
    NMCENTCUST VARCHAR(40)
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
    CDOPERADOR VARCHAR(10) NOT NULL PRIMARY KEY,
    NMOPERADOR VARCHAR(40),
    FLMODUFILI CHAR(1) DEFAULT 'N' NOT NULL CHECK (FLMODUFILI IN ('S', 'N')),
    DSSENHAHASH VARCHAR(128),
    NRFALHASENHA INTEGER DEFAULT 0 NOT NULL CHECK (NRFALHASENHA >= 0),
    NRLIBERASENHA BIGINT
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
    NMTELA VARCHAR(60) NOT NULL,
    TPFILTRO CHAR(1) NOT NULL CHECK (TPFILTRO IN ('N', 'U')),
    NMFILTRO VARCHAR(60) NOT NULL,
    DSFILTRO VARCHAR(8000) NOT NULL,
    FLABRIR CHAR(1) DEFAULT 'N' NOT NULL CHECK (FLABRIR IN ('S', 'N')),
    PRIMARY KEY (CDOPERADOR, NMTELA, TPFILTRO, NMFILTRO)
);

-- The position of BUSCADO within TEXTO, 0 when absent: the text searched first, as in the INSTR
-- of the InterBase database, of SQLite and of Oracle, which the general company query relies on
-- ("INSTR(:P_CDEMPRESA, CDEMPRESA)<>0").
CREATE FUNCTION INSTR(TEXTO TEXT, BUSCADO TEXT)
RETURNS INTEGER
LANGUAGE sql
IMMUTABLE
AS $$
    SELECT strpos(TEXTO, BUSCADO);
$$;

-- Payable and receivable titles. TPTITULO: 'D' an expense (payable), 'R' a revenue (receivable).
-- STATUS: 'B' settled, 'D' discounted, 'A' open, 'P' planned.
CREATE TABLE TITULO (
    IDTITULO INTEGER NOT NULL PRIMARY KEY,
    CDEMPRESA VARCHAR(2) NOT NULL REFERENCES EMPRESA (CDEMPRESA),
    NRTITULO VARCHAR(15) NOT NULL,
    TPTITULO CHAR(1) NOT NULL CHECK (TPTITULO IN ('D', 'R')),
    DTVENC DATE NOT NULL,
    VLLIQUIDO NUMERIC(15, 2) NOT NULL,
    STATUS CHAR(1) NOT NULL CHECK (STATUS IN ('B', 'D', 'A', 'P')),
    DSHISTORICO VARCHAR(60),
    UNIQUE (CDEMPRESA, TPTITULO, NRTITULO)
);

CREATE INDEX TITULO_DTVENC ON TITULO (DTVENC);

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

-- The detail reports read the shares a group at a time, outermost group first: the shares of one
-- cost centre (RATEIO_CDCENTCUST), of one branch and cost centre (RATEIO_CDFILILANC), each with
-- its title, sorted by due date within that group alone; the first page does not wait for the
-- whole result's sort (docs/report-definitions.md, "Indexes").
CREATE INDEX RATEIO_CDCENTCUST ON RATEIO (CDCENTCUST);
CREATE INDEX RATEIO_CDFILILANC ON RATEIO (CDFILILANC, CDCENTCUST);
