-- The records schema of stallkeeper-server on PostgreSQL (version 2). Each instance makes or migrates
-- it by itself at start; apply this file only to make the database ahead of the first start:
--   psql -v ON_ERROR_STOP=1 -d stallkeeper -f deploy/schema.sql
BEGIN;
SELECT pg_advisory_xact_lock(7358120411);
CREATE TABLE IF NOT EXISTS schema_version (version integer NOT NULL);
CREATE TABLE IF NOT EXISTS records (
    id bigserial PRIMARY KEY,
    tb text NOT NULL,
    received text NOT NULL,
    channel text NOT NULL,
    fields text NOT NULL
);
CREATE INDEX IF NOT EXISTS records_day ON records (tb, substr(received, 1, 10));
CREATE INDEX IF NOT EXISTS records_table ON records (tb, id);
DELETE FROM schema_version;
INSERT INTO schema_version (version) VALUES (2);
COMMIT;
