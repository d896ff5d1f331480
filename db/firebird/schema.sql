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
-- its title found by its key, sorted by due date within that group alone.
CREATE INDEX RATEIO_CDCENTCUST ON RATEIO (CDCENTCUST);
CREATE INDEX RATEIO_CDFILILANC ON RATEIO (CDFILILANC, CDCENTCUST);

COMMIT;

-- The rows of the reports "por Centro de Custo" and "por Filial" (reports/KSV714.json), in their
-- order. A query of both tables sorted by cost centre and due date makes Firebird 3 join and sort
-- every row before it returns the first; here each group is read and sorted on its own, so the
-- first page waits for the first group only. The filter arrives as the screen writes it: code
-- lists such as _01__02_ or 'T' for all, a status or 'T', and the value range as the edits show it
-- (pt-BR, empty for zero), which applies only when TVALOR is not 'T'. "T.DTVENC + 0" keeps the
-- due-date index out of the group's plan: driven by it, each group would read every title of the
-- period again.
SET TERM ^ ;

CREATE PROCEDURE RATEIO_POR_CENTRO (
    DATVENIN DATE, DATVENFIN DATE, EMPRESAS VARCHAR(4000), FILIAIS VARCHAR(4000),
    CENTROS VARCHAR(4000), STATUS VARCHAR(1), TVALOR VARCHAR(1), VALORINI VARCHAR(30),
    VALORFIM VARCHAR(30))
RETURNS (
    CENTRO VARCHAR(47),
    CDEMPRESA VARCHAR(2), NRTITULO VARCHAR(15), DTVENC DATE, DSHISTORICO VARCHAR(60),
    CDFILILANC VARCHAR(4), CDCENTCUST VARCHAR(4), SITUACAO VARCHAR(10), VLLIQUIDO NUMERIC(15, 2),
    PCRATEIO NUMERIC(7, 4), VLDESPESA NUMERIC(15, 2), VLRECEITA NUMERIC(15, 2))
AS
DECLARE CODIGO VARCHAR(4);
DECLARE NOME VARCHAR(40);
DECLARE MINIMO NUMERIC(15, 2);
DECLARE MAXIMO NUMERIC(15, 2);
BEGIN
    -- The value range as the edits show it (pt-BR, empty for zero), read only when it applies.
    IF (TVALOR <> 'T') THEN
    BEGIN
        MINIMO = CAST(REPLACE(REPLACE(COALESCE(NULLIF(TRIM(VALORINI), ''), '0'), '.', ''), ',', '.')
                      AS NUMERIC(15, 2));
        MAXIMO = CAST(REPLACE(REPLACE(COALESCE(NULLIF(TRIM(VALORFIM), ''), '0'), '.', ''), ',', '.')
                      AS NUMERIC(15, 2));
    END
    FOR SELECT C.CDCENTCUST, C.NMCENTCUST FROM CENTCUST C
        WHERE :CENTROS = 'T' OR INSTR(:CENTROS, '_' || C.CDCENTCUST || '_') > 0
        ORDER BY C.CDCENTCUST
        INTO :CODIGO, :NOME DO
    BEGIN
        CENTRO = CODIGO || ' - ' || NOME;
        FOR SELECT
            T.CDEMPRESA, T.NRTITULO, T.DTVENC, T.DSHISTORICO, R.CDFILILANC, R.CDCENTCUST,
            TRIM(CASE T.STATUS WHEN 'B' THEN 'Baixada' WHEN 'D' THEN 'Descontada'
                               WHEN 'A' THEN 'Em aberto' WHEN 'P' THEN 'Planejada' END),
            T.VLLIQUIDO, R.PCRATEIO,
            CASE WHEN T.TPTITULO = 'D' THEN R.VLRATEIO END,
            CASE WHEN T.TPTITULO = 'R' THEN R.VLRATEIO END
        FROM RATEIO R
        JOIN TITULO T ON T.IDTITULO = R.IDTITULO
        JOIN FILIAL F ON F.CDFILIAL = R.CDFILILANC
        WHERE R.CDCENTCUST = :CODIGO
          AND (:FILIAIS = 'T' OR INSTR(:FILIAIS, '_' || R.CDFILILANC || '_') > 0)
          AND T.DTVENC + 0 BETWEEN :DATVENIN AND :DATVENFIN
          AND INSTR(:EMPRESAS, '_' || T.CDEMPRESA || '_') > 0
          AND (:STATUS = 'T' OR T.STATUS = :STATUS)
          AND (:TVALOR = 'T' OR T.VLLIQUIDO BETWEEN :MINIMO AND :MAXIMO)
        ORDER BY T.DTVENC, T.CDEMPRESA, T.NRTITULO, T.IDTITULO, R.NRSEQUENCIA
        INTO :CDEMPRESA, :NRTITULO, :DTVENC, :DSHISTORICO, :CDFILILANC, :CDCENTCUST, :SITUACAO,
             :VLLIQUIDO, :PCRATEIO, :VLDESPESA, :VLRECEITA
        DO SUSPEND;
    END
END^

CREATE PROCEDURE RATEIO_POR_FILIAL (
    DATVENIN DATE, DATVENFIN DATE, EMPRESAS VARCHAR(4000), FILIAIS VARCHAR(4000),
    CENTROS VARCHAR(4000), STATUS VARCHAR(1), TVALOR VARCHAR(1), VALORINI VARCHAR(30),
    VALORFIM VARCHAR(30))
RETURNS (
    FILIAL VARCHAR(37),
    CENTRO VARCHAR(47),
    CDEMPRESA VARCHAR(2), NRTITULO VARCHAR(15), DTVENC DATE, DSHISTORICO VARCHAR(60),
    CDFILILANC VARCHAR(4), CDCENTCUST VARCHAR(4), SITUACAO VARCHAR(10), VLLIQUIDO NUMERIC(15, 2),
    PCRATEIO NUMERIC(7, 4), VLDESPESA NUMERIC(15, 2), VLRECEITA NUMERIC(15, 2))
AS
DECLARE FILIAL_CODIGO VARCHAR(4);
DECLARE FILIAL_NOME VARCHAR(30);
DECLARE CODIGO VARCHAR(4);
DECLARE NOME VARCHAR(40);
DECLARE MINIMO NUMERIC(15, 2);
DECLARE MAXIMO NUMERIC(15, 2);
BEGIN
    -- The value range as the edits show it (pt-BR, empty for zero), read only when it applies.
    IF (TVALOR <> 'T') THEN
    BEGIN
        MINIMO = CAST(REPLACE(REPLACE(COALESCE(NULLIF(TRIM(VALORINI), ''), '0'), '.', ''), ',', '.')
                      AS NUMERIC(15, 2));
        MAXIMO = CAST(REPLACE(REPLACE(COALESCE(NULLIF(TRIM(VALORFIM), ''), '0'), '.', ''), ',', '.')
                      AS NUMERIC(15, 2));
    END
    FOR SELECT F.CDFILIAL, F.NMFILIAL FROM FILIAL F
        WHERE :FILIAIS = 'T' OR INSTR(:FILIAIS, '_' || F.CDFILIAL || '_') > 0
        ORDER BY F.CDFILIAL
        INTO :FILIAL_CODIGO, :FILIAL_NOME DO
    BEGIN
        FILIAL = FILIAL_CODIGO || ' - ' || FILIAL_NOME;
        FOR SELECT C.CDCENTCUST, C.NMCENTCUST FROM CENTCUST C
            WHERE :CENTROS = 'T' OR INSTR(:CENTROS, '_' || C.CDCENTCUST || '_') > 0
            ORDER BY C.CDCENTCUST
            INTO :CODIGO, :NOME DO
        BEGIN
            CENTRO = CODIGO || ' - ' || NOME;
            FOR SELECT
                T.CDEMPRESA, T.NRTITULO, T.DTVENC, T.DSHISTORICO, R.CDFILILANC, R.CDCENTCUST,
                TRIM(CASE T.STATUS WHEN 'B' THEN 'Baixada' WHEN 'D' THEN 'Descontada'
                                   WHEN 'A' THEN 'Em aberto' WHEN 'P' THEN 'Planejada' END),
                T.VLLIQUIDO, R.PCRATEIO,
                CASE WHEN T.TPTITULO = 'D' THEN R.VLRATEIO END,
                CASE WHEN T.TPTITULO = 'R' THEN R.VLRATEIO END
            FROM RATEIO R
            JOIN TITULO T ON T.IDTITULO = R.IDTITULO
            WHERE R.CDFILILANC = :FILIAL_CODIGO AND R.CDCENTCUST = :CODIGO
              AND T.DTVENC + 0 BETWEEN :DATVENIN AND :DATVENFIN
              AND INSTR(:EMPRESAS, '_' || T.CDEMPRESA || '_') > 0
              AND (:STATUS = 'T' OR T.STATUS = :STATUS)
              AND (:TVALOR = 'T' OR T.VLLIQUIDO BETWEEN :MINIMO AND :MAXIMO)
            ORDER BY T.DTVENC, T.CDEMPRESA, T.NRTITULO, T.IDTITULO, R.NRSEQUENCIA
            INTO :CDEMPRESA, :NRTITULO, :DTVENC, :DSHISTORICO, :CDFILILANC, :CDCENTCUST, :SITUACAO,
                 :VLLIQUIDO, :PCRATEIO, :VLDESPESA, :VLRECEITA
            DO SUSPEND;
        END
    END
END^

SET TERM ; ^

COMMIT;
