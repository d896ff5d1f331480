-- The host's database on Firebird 3 (the InterBase dialect of the host's queries).
--
-- Create the database with DEFAULT CHARACTER SET WIN1252 before running this script. The
-- application's text is Windows-1252, so WIN1252 stores exactly what the screen can show, a
-- declared length counts characters and bytes alike, as it did on InterBase, and a text that
-- Windows-1252 cannot hold is refused at the door instead of stored and mangled later. A client
-- may connect in any character set (Qt's driver uses UTF8); the server transliterates.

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
CREATE TABLE OPERADOR (
    CDOPERADOR VARCHAR(10) NOT NULL PRIMARY KEY,
    NMOPERADOR VARCHAR(40),
    FLMODUFILI CHAR(1) DEFAULT 'N' NOT NULL CHECK (FLMODUFILI IN ('S', 'N')),
    DSSENHAHASH VARCHAR(128)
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

COMMIT;

SET TERM ^ ;

-- The InterBase queries join a bound text as if it were a table ("FROM EMPRESA,
-- PARAM(:P_CDEMPRESA) CDEMPRESA"): one row whose column PARAM holds the text as given. Long
-- enough for the code list of every company an operator may see.
CREATE PROCEDURE PARAM (TEXTO VARCHAR(4000))
RETURNS (PARAM VARCHAR(4000))
AS
BEGIN
    PARAM = TEXTO;
    SUSPEND;
END^

-- The position of BUSCADO within TEXTO, 0 when absent: the text searched first, as in the INSTR
-- of SQLite and Oracle that the other dialects' queries use.
CREATE FUNCTION INSTR (TEXTO VARCHAR(4000), BUSCADO VARCHAR(4000))
RETURNS INTEGER
DETERMINISTIC
AS
BEGIN
    RETURN POSITION(BUSCADO IN TEXTO);
END^

SET TERM ; ^

COMMIT;
